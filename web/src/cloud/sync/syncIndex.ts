// The compact index of every cloud skill in the user's spaces, and what the sync driver derives
// from it: the cloud skills, their latest versions and the index items by cloud skill id.
import type { CloudSkill, CloudSkillVersion, SyncIndexEntry } from '../records';
import { getSyncIndex } from '../skillEndpoints';
import { loadEverySpace } from './useScopedLoad';

export interface SyncItem extends SyncIndexEntry {
  workspaceId: string;
}

export interface SyncIndexState {
  items: SyncItem[];
  ready: boolean;
}

export const emptySyncIndex: SyncIndexState = { items: [], ready: false };

// An index that answered the same as before changes nothing downstream.
export function sameSyncIndex(a: SyncIndexState, b: SyncIndexState): boolean {
  return a.ready === b.ready && JSON.stringify(a.items) === JSON.stringify(b.items);
}

// The items of every space in the order of the given (ascending) space ids, each tagged with its
// space.
export async function loadSyncIndex(workspaceIds: readonly string[]): Promise<SyncIndexState> {
  const { spaces, ready } = await loadEverySpace(workspaceIds, getSyncIndex);
  return {
    items: spaces.flatMap(({ workspaceId, entries }) => entries.map((entry) => ({ ...entry, workspaceId }))),
    ready,
  };
}

export function cloudSkillOfItem(item: SyncItem): CloudSkill {
  return {
    id: item.skillId,
    workspaceId: item.workspaceId,
    createdByUserId: '',
    name: item.name,
    slug: item.slug,
    description: item.description,
    visibility: 'private',
    latestVersionId: item.latestVersionId,
    lifecycleStatus: 'active',
    deprecationReason: null,
    replacementSkillId: null,
    icon: item.icon,
    tags: item.tags,
    updatedAt: '',
  };
}

// The index knows only the latest version's id, number and content hash.
export function latestVersionOfItem(item: SyncItem): CloudSkillVersion {
  return {
    id: item.latestVersionId,
    skillId: item.skillId,
    versionNo: item.latestVersionNo,
    baseVersionId: null,
    contentHash: item.latestContentHash,
    manifest: { rootPath: '', contentHash: item.latestContentHash, totalSize: 0, files: [] },
    releaseNotes: null,
    createdByUserId: '',
    createdByDisplayName: null,
    createdAt: '',
  };
}

export interface SyncIndexViews {
  cloudSkills: CloudSkill[];
  latestVersionsByCloudSkillId: ReadonlyMap<string, CloudSkillVersion>;
  syncByCloudSkillId: ReadonlyMap<string, SyncItem>;
}

// A later item with the same skill id replaces an earlier one in the maps.
export function deriveSyncIndexViews(items: readonly SyncItem[]): SyncIndexViews {
  return {
    cloudSkills: items.map(cloudSkillOfItem),
    latestVersionsByCloudSkillId: new Map(items.map((item) => [item.skillId, latestVersionOfItem(item)])),
    syncByCloudSkillId: new Map(items.map((item) => [item.skillId, item])),
  };
}
