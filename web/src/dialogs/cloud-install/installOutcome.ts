// What the results of one cloud install mean for the page: a name collision to ask about, or a
// success, partial success or failure to report.
import { type CloudInstallTargetResult, isInstallCollision } from '../../cloud/installCloudSkill';

export type InstallOutcome =
  | { kind: 'success'; name: string }
  | { kind: 'partial'; name: string; success: number; failed: number }
  | { kind: 'error'; name: string; error: unknown };

export type InstallSettlement = { kind: 'conflict' } | InstallOutcome;

// Collisions are asked about only before the user has agreed to overwrite; afterwards they are
// failures like any other.
export function settleInstall(name: string, results: readonly CloudInstallTargetResult[], overwrite: boolean): InstallSettlement {
  if (!overwrite && results.some((result) => !result.success && isInstallCollision(result.error))) return { kind: 'conflict' };
  const success = results.filter((result) => result.success).length;
  const failed = results.length - success;
  if (success > 0 && failed === 0) return { kind: 'success', name };
  if (success > 0) return { kind: 'partial', name, success, failed };
  return { kind: 'error', name, error: results.find((result) => !result.success)?.error };
}
