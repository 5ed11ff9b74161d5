// A library skill as the detail page shows it on this device, and the parts of its record the
// page reads. Cloud versions and file changes come with the cloud actions; a library skill read
// from this device alone has none.
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { SkillManifest } from '../../host/records/manifestRecords';
import type { DetailRecord, SkillDetail } from '../../skills/detail/skillDetail';

export const libraryViewId = (librarySkillId: string) => `library:${librarySkillId}`;

export function detailRecordOf(view: LibrarySkillListItem): DetailRecord {
  const attribution = view.attribution;
  return {
    source: view.source,
    actionState: view.actionState,
    cloudMissing: false,
    library: {
      librarySkillId: view.id,
      cloudSkillId: attribution?.cloudSkillId ?? null,
      baseVersion: attribution?.baseVersion ?? null,
      workspaceType: attribution?.workspaceType ?? null,
    },
  };
}

export function libraryDetailOf(view: LibrarySkillListItem, manifest: SkillManifest): SkillDetail {
  const attribution = view.attribution;
  return {
    skill: {
      id: libraryViewId(view.id),
      name: view.title,
      icon: view.icon,
      description: view.description,
      version: view.version,
      tags: [...view.tags],
      displayDescription: view.description,
      modifiedAt: view.modifiedAtMs ?? view.updatedAt,
      sourceBadge: attribution?.workspaceType ?? null,
      hasCloudPointer: attribution !== null,
      cloudMissing: false,
    },
    manifest,
    cloudVersions: [],
    fileChanges: null,
    installations: [],
  };
}

// What makes an open detail load again: its folder's content, its display values and its link.
export function detailSignature(view: LibrarySkillListItem): string {
  const a = view.attribution;
  return JSON.stringify([view.id, view.contentHash, view.libraryPath, view.source, view.actionState, view.updatedAt, a?.cloudSkillId, a?.workspaceId, a?.baseVersion]);
}
