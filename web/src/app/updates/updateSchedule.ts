// When the scheduled release checks run: every 6 hours, the first one 6 hours after the last
// successful check but never sooner than 30 seconds after the interface starts.
import { readItem, writeItem } from '../../stores/localStore';

export const lastSuccessfulCheckKey = 'velmor-last-successful-update-check';
export const kCheckIntervalMs = 21_600_000;
export const kFirstCheckMinDelayMs = 30_000;
export const kInstallRetryWindowMs = 86_400_000;

// `lastSuccess` is the stored text; a missing one counts as 0. A time in the future counts as
// no time passed.
export function firstCheckDelay(lastSuccess: string | null, now: number): number {
  const last = Number(lastSuccess ?? '0');
  if (!Number.isFinite(last) || last <= 0) return kFirstCheckMinDelayMs;
  const elapsed = Math.max(0, now - last);
  return Math.max(kFirstCheckMinDelayMs, kCheckIntervalMs - elapsed);
}

export function readLastSuccessfulCheck(): string | null {
  return readItem(lastSuccessfulCheckKey);
}

export function recordSuccessfulCheck(now: number): void {
  writeItem(lastSuccessfulCheckKey, String(now));
}

// An automatic install may try a record that was never tried, or last tried 24 hours ago.
export function mayRetryInstall(attemptCount: number, lastAttemptAt: number | null, now: number): boolean {
  return attemptCount <= 0 || lastAttemptAt === null || now - lastAttemptAt >= kInstallRetryWindowMs;
}
