// The rules behind the device page's cloud actions: which spaces an upload may go to, whether a
// library skill moves or is forked into the chosen space, which question an update asks first,
// and which texts report an upload. Pure, so each can be checked as a table.
import type { CloudWorkspace } from '../../cloud/records';
import type { CloudWorkspaceType } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { isOffBaseline, uploadKindOf } from './cardRules';

export type UploadMode = 'claim' | 'upload' | 'submit';

export interface UploadTarget {
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
}

const publishingRoles = new Set(['owner', 'admin', 'member']);

export const publishableTeams = (workspaces: readonly CloudWorkspace[]) =>
  workspaces.filter((w) => w.workspaceType === 'team' && publishingRoles.has(w.role));

// The space picker is only offered for a first upload when a team could receive it.
export const needsSpacePicker = (record: DeviceSkillRecord, workspaces: readonly CloudWorkspace[]) =>
  uploadKindOf(record) === 'upload' && publishableTeams(workspaces).length > 0;

// The space a picker key names: "personal" or the id of a team the user can publish to.
export function uploadTargetOf(key: string, workspaces: readonly CloudWorkspace[]): UploadTarget | null {
  if (key === 'personal') {
    const personal = workspaces.find((w) => w.workspaceType === 'personal');
    return personal === undefined ? null : { workspaceId: personal.id, workspaceType: 'personal' };
  }
  const team = publishableTeams(workspaces).find((w) => w.id === key);
  return team === undefined ? null : { workspaceId: team.id, workspaceType: 'team' };
}

// A skill attributed in other spaces keeps its place there: the chosen space gets a fork.
export function spaceMoveOf(attributionWorkspaceIds: readonly string[], target: UploadTarget): 'fork' | 'relocate' {
  return attributionWorkspaceIds.length > 0 && !attributionWorkspaceIds.includes(target.workspaceId) ? 'fork' : 'relocate';
}

// A submit or a skill already linked with the cloud adds a version; anything else claims a new one.
export const publishModeOf = (mode: UploadMode, cloudSkillId: string | null) =>
  mode === 'submit' || cloudSkillId !== null ? 'version' : 'claim';

// Claims, and first uploads of a skill without a cloud skill, create a cloud skill; the rest add
// a version to one.
export function uploadOutcomeKeys(mode: UploadMode, createsCloudSkill: boolean): { success: TextKey; failure: TextKey } {
  return mode === 'claim' || (mode === 'upload' && createsCloudSkill)
    ? { success: 'deviceSkills.uploadToCloudSuccess', failure: 'deviceSkills.uploadBatchFailed' }
    : { success: 'deviceSkills.uploadSuccess', failure: 'skills.uploadFailed' };
}

export function executablePathsOf(record: Pick<DeviceSkillRecord, 'latestVersion'>): string[] {
  return (record.latestVersion?.manifest.files ?? []).filter((file) => file.executable).map((file) => file.path);
}

export interface UpdateRisk {
  kind: 'executable' | 'overwrite';
  force: boolean;
}

// The question an update asks before it runs, or null when it runs at once. Executable files
// are always asked about, whatever started the update; an off-baseline copy is overwritten, so
// the update then runs with force.
export function updateRiskOf(record: DeviceSkillRecord, force: boolean): UpdateRisk | null {
  const executable = executablePathsOf(record).length > 0;
  const offBaseline = isOffBaseline(record);
  if (!executable && !offBaseline) return null;
  return { kind: executable ? 'executable' : 'overwrite', force: force || offBaseline };
}

export interface PendingReview {
  workspaceId: string;
  skillId: string;
  versionId: string;
  name: string;
}

// Each version kept back once; the notice counts distinct cloud skills.
export function addPendingReview(list: PendingReview[], review: PendingReview): void {
  if (!list.some((p) => p.skillId === review.skillId && p.versionId === review.versionId)) list.push(review);
}

export const pendingSkillCount = (list: readonly PendingReview[]) => new Set(list.map((p) => p.skillId)).size;
