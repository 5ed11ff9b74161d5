// Stand-ins of the native commands the sync driver calls, for tests that replace the facade:
//   vi.mock('../../host/cloudCommands', () => import('.../nativeCloudStubs'));
//   vi.mock('../../host/libraryCommands', () => import('.../nativeCloudStubs'));
// Tests type them through the real modules (`vi.mocked(reconcileLibraryCloudClaims)`).
import { vi } from 'vitest';

import type { ClaimsResult } from '../../src/host/records/cloudRecords';

export const observeLibraryCloudVersions = vi.fn();
export const reconcileLibraryCloudClaims = vi.fn();
export const confirmLibraryCloudClaims = vi.fn();
export const refreshLibraryIdentityIndex = vi.fn();
export const updateManagedCloudSkill = vi.fn();
export const listLibrarySkills = vi.fn();

// A claims result with nothing in it but `extra`.
export function claims(extra: Partial<ClaimsResult> = {}): ClaimsResult {
  return { claimed: [], createdRecords: 0, needsConfirmation: [], conflicts: [], cloudMissing: [], skippedWorkspaces: [], errors: [], ...extra };
}

// Every stub back to a native side that succeeds with nothing to report and an empty library.
export function resetNativeStubs(): void {
  listLibrarySkills.mockReset().mockResolvedValue([]);
  reconcileLibraryCloudClaims.mockReset().mockResolvedValue(claims());
  confirmLibraryCloudClaims.mockReset().mockResolvedValue(claims());
  for (const stub of [observeLibraryCloudVersions, refreshLibraryIdentityIndex, updateManagedCloudSkill]) stub.mockReset().mockResolvedValue(null);
}
