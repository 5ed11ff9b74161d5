// The downloaded update remembered across starts under "velmor-pending-app-update". A record of
// another schema, or without its version, manifest address or package path, is removed when read.
import { readItem, removeItem, writeItem } from '../../stores/localStore';

export const pendingUpdateKey = 'velmor-pending-app-update';
export const kPendingUpdateSchema = 2;

export interface PendingAppUpdate {
  version: string;
  releaseNotes: string;
  manifestUrl: string;
  filePath: string;
  downloadedAt: number;
  attemptCount: number;
  lastAttemptAt: number | null;
}

const isText = (value: unknown): value is string => typeof value === 'string' && value !== '';
const isNumber = (value: unknown): value is number => typeof value === 'number' && !Number.isNaN(value);

// Text that is not JSON reads as no record and stays stored.
export function readPendingUpdate(): PendingAppUpdate | null {
  const text = readItem(pendingUpdateKey);
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  const record = (typeof parsed === 'object' && parsed !== null ? parsed : {}) as Record<string, unknown>;
  if (record.schema !== kPendingUpdateSchema || !isText(record.version) || !isText(record.manifestUrl) || !isText(record.filePath)) {
    removeItem(pendingUpdateKey);
    return null;
  }
  return {
    version: record.version,
    releaseNotes: typeof record.releaseNotes === 'string' ? record.releaseNotes : '',
    manifestUrl: record.manifestUrl,
    filePath: record.filePath,
    downloadedAt: isNumber(record.downloadedAt) ? record.downloadedAt : 0,
    attemptCount: isNumber(record.attemptCount) && record.attemptCount >= 0 ? record.attemptCount : 0,
    lastAttemptAt: isNumber(record.lastAttemptAt) ? record.lastAttemptAt : null,
  };
}

export function writePendingUpdate(record: PendingAppUpdate): void {
  const stored = {
    schema: kPendingUpdateSchema,
    version: record.version,
    releaseNotes: record.releaseNotes,
    manifestUrl: record.manifestUrl,
    filePath: record.filePath,
    downloadedAt: record.downloadedAt,
    attemptCount: record.attemptCount,
    lastAttemptAt: record.lastAttemptAt,
  };
  writeItem(pendingUpdateKey, JSON.stringify(stored));
}

export function clearPendingUpdate(): void {
  removeItem(pendingUpdateKey);
}
