// What a card of the device page offers: its one action, its menu entries, its category, and which
// records a scope shows. Pure rules, so the whole table can be checked without a page.
import type { DeploymentRecord } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { isCloudLinked, localPathOf, primaryObservation } from '../../skills/deviceRecords';
import { isProjectOnly } from '../../skills/skillViews';

export type RowOperation = 'uploading' | 'updating' | 'retryable_error';
export type ActionTone = 'primary' | 'success' | 'warning' | 'danger' | 'submit';
export type CardActionKind = 'none' | 'update' | 'submit_project' | 'upload' | 'submit' | 'resolve_cloud_conflict';

export interface CardAction {
  kind: CardActionKind;
  label: TextKey;
  tone: ActionTone;
  busy?: boolean;
}

export type MenuEntryId =
  | 'open_folder'
  | 'resolve_project_conflict'
  | 'resolve_link_replaced'
  | 'reinstall_project'
  | 'view_details'
  | 'share'
  | 'edit_display_info'
  | 'install_agents'
  | 'install_project'
  | 'publish_team'
  | 'publish_circle'
  | 'unlink_project'
  | 'uninstall';

export interface MenuEntry {
  id: MenuEntryId;
  label: TextKey;
  danger?: boolean;
  separator?: boolean;
}

export interface CardContext {
  // The selected project (project scope) or null.
  project: string | null;
  // The selected tool type, or null for the library view.
  agent: string | null;
  signedIn: boolean;
  teamViewer: boolean;
  rowOperation?: RowOperation;
  canPublishTeam: boolean;
  canPublishCircle: boolean;
}

export function projectDeploymentOf(record: DeviceSkillRecord, project: string | null): DeploymentRecord | null {
  if (project === null || record.library === undefined) return null;
  return record.library.deployments.find((d) => d.scope === 'project' && d.projectRoot === project) ?? null;
}

// The first replaced link among the record's tool installations, of the selected tool when one is
// selected; project copies are never links, so project scope has none.
export function replacedLinkOf(record: DeviceSkillRecord, scope: { project: string | null; agent: string | null }): DeploymentRecord | null {
  if (scope.project !== null || record.library === undefined) return null;
  return (
    record.library.deployments.find(
      (d) => d.scope === 'agent_global' && d.healthStatus === 'link_replaced' && (scope.agent === null || d.toolType === scope.agent),
    ) ?? null
  );
}

export const uploadKindOf = (record: DeviceSkillRecord) => (record.source === 'local' ? 'upload' : 'reupload');

export const hasPendingChanges = (record: DeviceSkillRecord) =>
  record.actionState === 'can_upload' && !record.cloudMissing && uploadKindOf(record) === 'reupload';

export const isOffBaseline = (record: DeviceSkillRecord) =>
  !record.cloudMissing &&
  uploadKindOf(record) === 'reupload' &&
  (record.actionState === 'can_upload' || record.actionState === 'conflict');

export function cardActionOf(record: DeviceSkillRecord, ctx: CardContext): CardAction | null {
  if (ctx.rowOperation === 'uploading') return { kind: 'none', label: 'deviceSkills.uploading', tone: 'primary', busy: true };
  if (ctx.rowOperation === 'updating') return { kind: 'none', label: 'deviceSkills.updating', tone: 'success', busy: true };
  if (ctx.rowOperation === 'retryable_error') return { kind: 'update', label: 'deviceSkills.retry', tone: 'danger' };
  if (projectDeploymentOf(record, ctx.project)?.healthStatus === 'locally_modified' && !ctx.teamViewer) {
    return { kind: 'submit_project', label: 'deviceSkills.submitProject', tone: 'submit' };
  }
  const kind = uploadKindOf(record);
  switch (record.actionState) {
    case 'can_upload':
      if (kind === 'upload') return { kind: 'upload', label: 'deviceSkills.upload', tone: 'primary' };
      if (ctx.signedIn && !ctx.teamViewer) return { kind: 'submit', label: 'deviceSkills.reupload', tone: 'submit' };
      return null;
    case 'can_update':
      return { kind: 'update', label: 'deviceSkills.update', tone: 'success' };
    case 'conflict':
      return ctx.teamViewer
        ? { kind: 'update', label: 'deviceSkills.update', tone: 'warning' }
        : { kind: 'resolve_cloud_conflict', label: 'deviceSkills.conflict', tone: 'warning' };
    default:
      if (ctx.project === null && ctx.agent === null && ctx.signedIn && record.library?.listingSyncState === 'stale') {
        return { kind: 'submit', label: 'deviceSkills.reupload', tone: 'submit' };
      }
      return null;
  }
}

// The folder "Open folder" shows, or null when the card knows none.
export function menuFolderOf(record: DeviceSkillRecord, ctx: Pick<CardContext, 'project' | 'agent'>): string | null {
  const view = record.skill;
  if (ctx.project !== null) return view.paths.length === 1 ? localPathOf(view) : null;
  if (ctx.agent !== null) return localPathOf(view, ctx.agent);
  return record.library?.libraryPath ?? localPathOf(view);
}

export function cardMenuOf(record: DeviceSkillRecord, ctx: CardContext): MenuEntry[] {
  const entries: MenuEntry[] = [];
  const libraryView = ctx.project === null && ctx.agent === null;
  if (menuFolderOf(record, ctx) !== null) entries.push({ id: 'open_folder', label: 'deviceSkills.openDirectory' });
  const health = projectDeploymentOf(record, ctx.project)?.healthStatus;
  if (health === 'diverged') entries.push({ id: 'resolve_project_conflict', label: 'deviceSkills.resolveProjectConflict', danger: true });
  if (health === 'target_missing') entries.push({ id: 'reinstall_project', label: 'deviceSkills.redeployProject' });
  if (replacedLinkOf(record, ctx) !== null) entries.push({ id: 'resolve_link_replaced', label: 'deviceSkills.linkReplacedTitle', danger: true });
  entries.push({ id: 'view_details', label: 'deviceSkills.viewDetails' });
  if (libraryView) {
    entries.push({ id: 'share', label: 'deviceSkills.share' });
    if (record.library !== undefined) entries.push({ id: 'edit_display_info', label: 'deviceSkills.editDisplayInfo' });
  }
  entries.push({ id: 'install_agents', label: 'deviceSkills.deployToAgents' });
  entries.push({ id: 'install_project', label: 'deviceSkills.addToProject' });
  if (primaryObservation(record.skill) !== null && !isCloudLinked(record)) {
    if (ctx.canPublishTeam) entries.push({ id: 'publish_team', label: 'deviceSkills.publishToTeam' });
    if (ctx.canPublishCircle) entries.push({ id: 'publish_circle', label: 'deviceSkills.publishToCircle' });
  }
  if (ctx.project !== null && record.library !== undefined) {
    entries.push({ id: 'unlink_project', label: 'deviceSkills.removeProjectDeployment', danger: true, separator: true });
  } else {
    entries.push({ id: 'uninstall', label: 'deviceSkills.uninstall', danger: true, separator: true });
  }
  return entries;
}

// "personal", "team:<workspace id>" for a team of the user, "team:" for one the user has left,
// "local" otherwise.
export function categoryOf(record: DeviceSkillRecord, teamWorkspaceIds: ReadonlySet<string>): string {
  if (record.source === 'personal') return 'personal';
  if (record.source === 'team') {
    const workspaceId = record.library?.workspaceId ?? null;
    return workspaceId !== null && teamWorkspaceIds.has(workspaceId) ? `team:${workspaceId}` : 'team:';
  }
  return 'local';
}

export function recordsInScope(
  records: readonly DeviceSkillRecord[],
  scope: { project: string | null; agent: string | null },
  firstSeen: Readonly<Record<string, number>>,
): DeviceSkillRecord[] {
  let chosen: DeviceSkillRecord[];
  if (scope.project !== null) {
    chosen = records.filter((r) => r.skill.projectRoots.includes(scope.project as string));
  } else if (scope.agent !== null) {
    chosen = records.filter((r) => !isProjectOnly(r.skill) && r.skill.agentToolTypes.includes(scope.agent as string));
  } else {
    chosen = records.filter((r) => r.library !== undefined);
  }
  const collator = new Intl.Collator('zh-CN');
  const seen = (r: DeviceSkillRecord) => firstSeen[localPathOf(r.skill) ?? ''] ?? 0;
  return chosen
    .map((record) => ({ record, seen: seen(record) }))
    .sort((a, b) => b.seen - a.seen || collator.compare(a.record.skill.name, b.record.skill.name))
    .map(({ record }) => record);
}
