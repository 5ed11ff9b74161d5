// The one-click update of library skills: which linked skills may be updated without asking
// (unchanged since their base, behind the cloud, no executable file), and the update of them all.
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { applyCloudUpdate, installationsOf } from '../applyCloudUpdate';
import { listSkillVersions } from '../skillEndpoints';
import type { SyncItem } from './syncIndex';

export type UpdatableView = Pick<LibrarySkillListItem, 'id' | 'contentHash' | 'attribution' | 'deployments'>;

export function updatableViews<V extends UpdatableView>(
  libraryViews: readonly V[],
  syncByCloudSkillId: ReadonlyMap<string, SyncItem>,
): V[] {
  return libraryViews.filter(({ attribution, contentHash }) => {
    if (attribution === null) return false;
    const item = syncByCloudSkillId.get(attribution.cloudSkillId);
    return (
      item !== undefined &&
      contentHash === attribution.baseHash &&
      item.latestContentHash !== attribution.baseHash &&
      !item.hasExecutable
    );
  });
}

// Per view "id:latestVersionId", sorted and joined with U+0000.
export function updateSignature(views: readonly UpdatableView[], syncByCloudSkillId: ReadonlyMap<string, SyncItem>): string {
  return views
    .map((view) => `${view.id}:${syncByCloudSkillId.get(view.attribution?.cloudSkillId ?? '')?.latestVersionId ?? ''}`)
    .sort()
    .join('\u0000');
}

export interface BatchUpdateCounts {
  success: number;
  failed: number;
  skipped: number;
}

type Outcome = keyof BatchUpdateCounts;

async function updateOne(ownerUserId: string, view: UpdatableView, item: SyncItem | undefined): Promise<Outcome> {
  const { attribution } = view;
  if (attribution === null || item === undefined) return 'skipped';
  try {
    const versions = await listSkillVersions(item.workspaceId, attribution.cloudSkillId);
    const version = versions.find((candidate) => candidate.id === item.latestVersionId);
    // The index may be older than the version list; a version that holds an executable file is
    // never updated without asking.
    if (version === undefined || version.manifest.files.some((file) => file.executable)) return 'skipped';
    await applyCloudUpdate({
      ownerUserId,
      librarySkillId: view.id,
      cloudSkillId: attribution.cloudSkillId,
      workspaceId: attribution.workspaceId,
      version,
      force: false,
      installations: installationsOf(view.deployments),
    });
    return 'success';
  } catch {
    return 'failed';
  }
}

// One skill at a time; a failure never stops the others.
export async function updateAllViews(
  ownerUserId: string,
  views: readonly UpdatableView[],
  syncByCloudSkillId: ReadonlyMap<string, SyncItem>,
): Promise<BatchUpdateCounts> {
  const counts: BatchUpdateCounts = { success: 0, failed: 0, skipped: 0 };
  for (const view of views) {
    const item = view.attribution === null ? undefined : syncByCloudSkillId.get(view.attribution.cloudSkillId);
    counts[await updateOne(ownerUserId, view, item)] += 1;
  }
  return counts;
}
