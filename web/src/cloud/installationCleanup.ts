// Uninstall reports that have not reached the cloud service yet, kept in local storage under
// "velmor.installation-cleanup.v1" and retried by the sync cycle. A record that failed five
// flushes is dropped; the key is removed whenever the queue is empty.
import { readItem, removeItem, writeItem } from '../stores/localStore';
import { reportUninstall } from './deviceEndpoints';

export const installationCleanupKey = 'velmor.installation-cleanup.v1';
export const kCleanupAttemptLimit = 5;

export interface InstallationCleanupRecord {
  workspaceId: string;
  skillId: string;
  deviceId: string;
  instanceId: string;
  localPath: string;
  attempts: number;
}

const textKeys = ['workspaceId', 'skillId', 'deviceId', 'instanceId', 'localPath'] as const;

function identity(record: Omit<InstallationCleanupRecord, 'attempts'>): string {
  return textKeys.map((key) => record[key]).join('\u0000');
}

function isRecord(value: unknown): value is InstallationCleanupRecord {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const fields = value as Record<string, unknown>;
  return textKeys.every((key) => typeof fields[key] === 'string') && typeof fields.attempts === 'number';
}

// Unreadable storage, text that is not JSON or not a list reads as an empty queue; malformed
// records are dropped.
export function readCleanupQueue(): InstallationCleanupRecord[] {
  const text = readItem(installationCleanupKey) ?? '[]';
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.filter(isRecord).map((record) => ({
    workspaceId: record.workspaceId,
    skillId: record.skillId,
    deviceId: record.deviceId,
    instanceId: record.instanceId,
    localPath: record.localPath,
    attempts: record.attempts,
  }));
}

function writeCleanupQueue(queue: readonly InstallationCleanupRecord[]): void {
  if (queue.length === 0) removeItem(installationCleanupKey);
  else writeItem(installationCleanupKey, JSON.stringify(queue));
}

export function enqueueCleanup(record: Omit<InstallationCleanupRecord, 'attempts'>): void {
  const queue = readCleanupQueue();
  const key = identity(record);
  if (queue.some((queued) => identity(queued) === key)) return;
  writeCleanupQueue([...queue, { ...record, attempts: 0 }]);
}

export function removeCleanup(record: Omit<InstallationCleanupRecord, 'attempts'>): void {
  const key = identity(record);
  writeCleanupQueue(readCleanupQueue().filter((queued) => identity(queued) !== key));
}

export function recordCleanupFailure(record: Omit<InstallationCleanupRecord, 'attempts'>): void {
  const key = identity(record);
  const queue = readCleanupQueue().map((queued) =>
    identity(queued) === key ? { ...queued, attempts: queued.attempts + 1 } : queued,
  );
  writeCleanupQueue(queue.filter((queued) => queued.attempts < kCleanupAttemptLimit));
}

export function sendUninstallReport(record: Omit<InstallationCleanupRecord, 'attempts'>): Promise<void> {
  return reportUninstall(record.workspaceId, record.skillId, {
    deviceId: record.deviceId,
    instanceId: record.instanceId,
    localPath: record.localPath,
  });
}

// `stillWanted` is asked before each report and after each failure: once it says no (its user
// signed out), the flush ends and a report that failed meanwhile keeps its attempts.
async function flushQueue(stillWanted: () => boolean): Promise<void> {
  for (const record of readCleanupQueue()) {
    if (!stillWanted()) return;
    try {
      await sendUninstallReport(record);
      removeCleanup(record);
    } catch {
      if (!stillWanted()) return;
      recordCleanupFailure(record);
    }
  }
}

let runningFlush: Promise<void> | null = null;

// Retries every queued report once, one at a time; never fails. A flush asked for while one runs
// joins it: two flushes side by side would send every queued report twice.
export function flushInstallationCleanup(stillWanted: () => boolean = () => true): Promise<void> {
  runningFlush ??= flushQueue(stillWanted).finally(() => {
    runningFlush = null;
  });
  return runningFlush;
}
