// A new icon of a cloud skill: the service is written first (its icon endpoint answers the
// current icon, not bytes addressed by a digest), then the cached picture is dropped and the
// local copy follows. Every icon change of a cloud skill goes through here.
import { setCloudSkillIcon } from '../../cloud/skillEndpoints';
import { applyCloudSkillIconToLibrary } from '../../host/cloudCommands';
import { invalidateCloudIcon } from '../../skills/skillIconCaches';
import { promoteStagedIcon } from '../../skills/stagedIcons';

export interface CloudIconCommit {
  workspaceId: string;
  skillId: string;
  icon: string;
  iconReference?: string | null;
  ownerUserId: string | null;
  onCommitted?: (reference: string) => void;
}

// Fails when the picture cannot be uploaded or the service refuses the icon; the local copy's
// update is best effort.
export async function commitCloudSkillIcon({ workspaceId, skillId, icon, iconReference, ownerUserId, onCommitted }: CloudIconCommit): Promise<void> {
  const reference = await promoteStagedIcon(iconReference || icon);
  if (!reference) return;
  await setCloudSkillIcon(workspaceId, skillId, reference);
  invalidateCloudIcon(workspaceId, skillId, reference);
  onCommitted?.(reference);
  if (ownerUserId === null) return;
  await applyCloudSkillIconToLibrary({ ownerUserId, cloudSkillId: skillId, icon, iconBlobRef: iconReference || null }).catch(() => undefined);
}
