// Keeps a linked cloud skill's listing in step with the library's display values. Neither
// function reports a failure: the listing simply stays "stale".
import { markLibrarySkillListingSynced } from '../host/cloudCommands';
import type { CloudSkillChange } from './records';
import { updateCloudSkill } from './skillEndpoints';

export async function markListingSynced(librarySkillId: string, ownerUserId: string | null | undefined): Promise<void> {
  if (!ownerUserId) return;
  await markLibrarySkillListingSynced(librarySkillId, ownerUserId).catch(() => undefined);
}

export async function syncCloudListing(
  ownerUserId: string | null | undefined,
  librarySkillId: string,
  cloudSkillId: string | null | undefined,
  workspaceId: string | null | undefined,
  patch: CloudSkillChange,
): Promise<void> {
  if (!ownerUserId || !cloudSkillId || !workspaceId || Object.keys(patch).length === 0) return;
  try {
    await updateCloudSkill(workspaceId, cloudSkillId, patch);
  } catch {
    return;
  }
  await markListingSynced(librarySkillId, ownerUserId);
}
