// The cards of the device page as records: library skills with their deployments and cloud link,
// followed by the scanned skills that no library deployment covers; and the small lookups the
// page and its operations make on them.
import type { CloudInstallation, CloudSkill, CloudSkillVersion } from '../cloud/records';
import type {
  ActionState,
  DeploymentRecord,
  LibrarySkillListItem,
  ListingSyncState,
} from '../host/records/libraryRecords';
import type { SkillObservation, SkillView } from './skillViews';

export interface LibraryInfo {
  librarySkillId: string;
  libraryPath: string;
  relPath: string;
  actionState: ActionState;
  listingSyncState: ListingSyncState;
  createdAt: string;
  updatedAt: string;
  displayTitle: string;
  displayDescription: string | null;
  displayVersion: string | null;
  displayIcon: string | null;
  displayIconSource: string | null;
  iconBlobRef: string | null;
  tags: string[];
  attributionWorkspaceIds: string[];
  deployments: DeploymentRecord[];
  ownerUserId: string | null;
  cloudSkillId: string | null;
  workspaceId: string | null;
  workspaceType: string | null;
  baseVersion: string | null;
  baseHash: string | null;
}

export type PathStatus = 'managed' | 'local_only';

export interface DeviceSkillRecord {
  skill: SkillView;
  library?: LibraryInfo;
  source: 'local' | 'personal' | 'team';
  actionState: ActionState;
  pathStates: { observation: SkillObservation; status: PathStatus }[];
  latestVersion: CloudSkillVersion | null;
  installations: CloudInstallation[];
  cloudMissing: boolean;
}

export const libraryRecordId = (librarySkillId: string) => `library:${librarySkillId}`;

const distinct = (values: readonly (string | null | undefined)[]) => [
  ...new Set(values.filter((value): value is string => typeof value === 'string' && value !== '')),
];

export function libraryInfoOf(item: LibrarySkillListItem): LibraryInfo {
  const a = item.attribution;
  return {
    librarySkillId: item.id,
    libraryPath: item.libraryPath,
    relPath: item.relPath,
    actionState: item.actionState,
    listingSyncState: item.listingSyncState,
    createdAt: item.createdAt,
    updatedAt: item.updatedAt,
    displayTitle: item.title,
    displayDescription: item.description ?? null,
    displayVersion: item.version ?? null,
    displayIcon: item.icon ?? null,
    displayIconSource: item.iconSource ?? null,
    iconBlobRef: item.iconBlobRef ?? null,
    tags: item.tags ?? [],
    attributionWorkspaceIds: item.attributionWorkspaceIds ?? [],
    deployments: item.deployments,
    ownerUserId: a?.ownerUserId ?? null,
    cloudSkillId: a?.cloudSkillId ?? null,
    workspaceId: a?.workspaceId ?? null,
    workspaceType: a?.workspaceType ?? null,
    baseVersion: a?.baseVersion ?? null,
    baseHash: a?.baseHash ?? null,
  };
}

function sourcesOf(deployments: readonly DeploymentRecord[]): string[] {
  const agent = deployments.some((d) => d.scope === 'agent_global');
  const project = deployments.some((d) => d.scope === 'project');
  if (agent && project) return ['tool_installed', 'project'];
  if (agent) return ['tool_installed'];
  if (project) return ['project'];
  return [];
}

export interface CloudLookups {
  latestVersions: ReadonlyMap<string, CloudSkillVersion>;
  installations: ReadonlyMap<string, CloudInstallation[]>;
}

export const noCloud: CloudLookups = { latestVersions: new Map(), installations: new Map() };

export function libraryRecordOf(item: LibrarySkillListItem, cloud: CloudLookups = noCloud): DeviceSkillRecord {
  const cloudSkillId = item.attribution?.cloudSkillId ?? null;
  const latest = cloudSkillId === null ? null : cloud.latestVersions.get(cloudSkillId) ?? null;
  const observations: SkillObservation[] = item.deployments.map((d) => ({
    path: d.targetPath,
    contentHash: d.deployedHash,
    directoryHash: d.deployedHash,
    agentToolType: d.toolType ?? '',
  }));
  const skill: SkillView = {
    id: libraryRecordId(item.id),
    slug: item.slug,
    contentHash: item.contentHash,
    directoryHash: item.contentHash,
    name: item.title,
    description: item.description,
    version: latest?.versionNo ?? item.version ?? null,
    icon: item.icon,
    createdAt: item.createdAtMs,
    modifiedAt: item.modifiedAtMs,
    paths: item.deployments.map((d) => d.targetPath),
    observations,
    agentToolTypes: distinct(item.deployments.map((d) => d.toolType)),
    sources: sourcesOf(item.deployments),
    projectRoots: distinct(item.deployments.filter((d) => d.scope === 'project').map((d) => d.projectRoot)),
  };
  return {
    skill,
    library: libraryInfoOf(item),
    source: item.source,
    actionState: item.actionState,
    pathStates: observations.map((observation) => ({ observation, status: 'managed' })),
    latestVersion: latest,
    installations: cloudSkillId === null ? [] : cloud.installations.get(cloudSkillId) ?? [],
    cloudMissing: false,
  };
}

export function scannedRecordOf(view: SkillView): DeviceSkillRecord {
  return {
    skill: view,
    source: 'local',
    actionState: 'can_upload',
    pathStates: view.observations.map((observation) => ({ observation, status: 'local_only' })),
    latestVersion: null,
    installations: [],
    cloudMissing: false,
  };
}

// Scanned views none of whose folders is a library deployment's target (compared as written).
export function scannedRecords(views: readonly SkillView[], items: readonly LibrarySkillListItem[]): DeviceSkillRecord[] {
  const deployed = new Set(items.flatMap((item) => item.deployments.map((d) => d.targetPath)));
  return views.filter((view) => !view.observations.some((o) => deployed.has(o.path))).map(scannedRecordOf);
}

export function buildDeviceRecords(
  items: readonly LibrarySkillListItem[],
  views: readonly SkillView[],
  cloud: CloudLookups = noCloud,
): DeviceSkillRecord[] {
  return [...items.map((item) => libraryRecordOf(item, cloud)), ...scannedRecords(views, items)];
}

export function projectRootsByPath(observations: readonly SkillObservation[]): Record<string, string> {
  const roots: Record<string, string> = {};
  for (const o of observations) if (o.projectRoot) roots[o.path] = o.projectRoot;
  return roots;
}

export function primaryObservation(view: SkillView): { path: string; contentHash: string } | null {
  const complete = view.observations.filter((o) => o.path && o.contentHash);
  const chosen = complete.find((o) => o.contentHash === view.contentHash) ?? complete[0];
  return chosen === undefined ? null : { path: chosen.path, contentHash: chosen.contentHash as string };
}

export function localPathOf(view: SkillView, toolType?: string | null): string | null {
  if (toolType) return view.observations.find((o) => o.agentToolType === toolType && o.path)?.path ?? null;
  return primaryObservation(view)?.path ?? view.observations[0]?.path ?? view.paths[0] ?? null;
}

export function listKeyOf(record: DeviceSkillRecord): string {
  const segment = record.library?.relPath.split('/').pop() ?? '';
  return segment !== '' ? segment : record.skill.slug ?? record.skill.id;
}

export const isCloudLinked = (record: DeviceSkillRecord): boolean => Boolean(record.library?.cloudSkillId);

export interface CatalogView {
  ready: boolean;
  workspaceIds: ReadonlySet<string>;
  cloudSkills: readonly Pick<CloudSkill, 'id' | 'workspaceId'>[];
}

export function isCloudMissing(record: DeviceSkillRecord, catalog: CatalogView): boolean {
  const cloudSkillId = record.library?.cloudSkillId;
  const workspaceId = record.library?.workspaceId;
  if (!cloudSkillId || !workspaceId || !catalog.ready || !catalog.workspaceIds.has(workspaceId)) return false;
  return !catalog.cloudSkills.some((s) => s.id === cloudSkillId && s.workspaceId === workspaceId);
}

export function chooseIconRef(skillIcon: string | null | undefined, cloudIcon: string | null | undefined): string | null {
  if (cloudIcon?.startsWith('blob:')) return skillIcon || cloudIcon;
  return cloudIcon || skillIcon || null;
}

export type RecordDate = { kind: 'modified' | 'created'; value: number | string } | null;

export function recordDates(record: DeviceSkillRecord, firstSeen: number | null | undefined): RecordDate {
  const modified = record.skill.modifiedAt ?? record.library?.updatedAt ?? record.latestVersion?.createdAt ?? null;
  if (modified !== null && modified !== undefined) return { kind: 'modified', value: modified };
  const created = record.skill.createdAt ?? record.library?.createdAt ?? firstSeen ?? null;
  return created === null || created === undefined ? null : { kind: 'created', value: created };
}

// The folder name of a library record: the last segment of its relative path.
export function folderNameOf(record: DeviceSkillRecord): string {
  return record.library?.relPath.split(/[/\\]/).pop() ?? '';
}
