// Uploads prepared device skills one after another: each prepared folder becomes a version of a
// cloud skill in the entry's space (else the personal space) and the library skill is linked with
// it. A failed entry does not stop the others; versions kept back by content review are collected
// for the caller to announce and follow.
//
// An owner links a cloud skill with at most one library skill of this device, and the link is
// recorded only after the version went up. A claim overwriting a cloud skill that another library
// skill already holds is therefore refused before anything of the batch is uploaded.
import { msg } from '../../cloud/messages';
import type { CloudSkill } from '../../cloud/records';
import type { LibraryUploadRequest } from '../../cloud/uploadLibrarySkill';
import type { UploadResult } from '../../cloud/uploadSkillToSpace';
import type { CloudWorkspaceType, LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { SkillManifest } from '../../host/records/manifestRecords';
import { addPendingReview } from './cloudUploadRules';
import type { PendingReview, UploadMode } from './cloudUploadRules';

export interface UploadLibrarySource {
  librarySkillId: string;
  libraryPath: string;
  cloudSkillId: string | null;
  workspaceId: string | null;
  workspaceType: CloudWorkspaceType | null;
  iconBlobRef: string | null;
  tags: string[];
}

export interface PreparedUploadEntry {
  // The card whose action shows "Uploading" while the entry runs.
  rowId: string;
  name: string;
  description: string | null;
  preparedFolders: { path: string; manifest: SkillManifest }[];
  library: UploadLibrarySource | null;
  // The cloud skill the user chose to overwrite in a claim.
  overwriteCloudSkillId?: string | null;
}

export interface PublishSettings {
  ownerUserId: string | null;
  personalSpaceId: string | null;
  deviceName: string;
  workspaceUnavailable: string;
  upload: (request: LibraryUploadRequest) => Promise<UploadResult>;
  setUploading: (rowId: string, uploading: boolean) => void;
  onCloudSkill?: (skill: CloudSkill) => void;
  // The owner's links on this device, cloud skill id to library skill id; read only when an entry
  // overwrites a cloud skill.
  linkedCloudSkills?: (ownerUserId: string) => Promise<ReadonlyMap<string, string>>;
}

export interface PublishOutcome {
  succeeded: { entry: PreparedUploadEntry; cloudSkillId: string }[];
  failed: { entry: PreparedUploadEntry; error: unknown }[];
  pending: PendingReview[];
}

// The links of `ownerUserId` among the listed library skills.
export function cloudLinksOf(items: readonly LibrarySkillListItem[], ownerUserId: string): Map<string, string> {
  const links = new Map<string, string>();
  for (const item of items) {
    const link = item.attribution;
    if (link && link.ownerUserId === ownerUserId && link.cloudSkillId) links.set(link.cloudSkillId, item.id);
  }
  return links;
}

// The overwriting entries whose cloud skill is linked with another library skill, on this device
// or earlier in the batch; a failed read of the links refuses every overwriting entry.
async function refusedOverwrites(
  entries: readonly PreparedUploadEntry[],
  settings: PublishSettings,
  ownerUserId: string,
): Promise<Map<PreparedUploadEntry, unknown>> {
  const refused = new Map<PreparedUploadEntry, unknown>();
  const overwriting = entries.filter((entry) => entry.overwriteCloudSkillId && entry.library !== null);
  if (overwriting.length === 0 || settings.linkedCloudSkills === undefined) return refused;
  let taken: Map<string, string>;
  try {
    taken = new Map(await settings.linkedCloudSkills(ownerUserId));
  } catch (error) {
    for (const entry of overwriting) refused.set(entry, error);
    return refused;
  }
  for (const entry of overwriting) {
    const target = entry.overwriteCloudSkillId!;
    const librarySkillId = entry.library!.librarySkillId;
    const holder = taken.get(target);
    if (holder !== undefined && holder !== librarySkillId) refused.set(entry, new Error(msg.overwriteTargetLinkedElsewhere));
    else taken.set(target, librarySkillId);
  }
  return refused;
}

async function publishEntry(
  entry: PreparedUploadEntry,
  mode: UploadMode,
  versionNo: string,
  releaseNotes: string | null,
  settings: PublishSettings,
  ownerUserId: string,
  personalSpaceId: string,
  pending: PendingReview[],
): Promise<string> {
  const library = entry.library;
  if (library === null) throw new Error(msg.uploadNeedsLibrary);
  const workspaceId = library.workspaceId ?? personalSpaceId;
  let resolved: string | null = null;
  for (const folder of entry.preparedFolders) {
    const result = await settings.upload({
      workspaceId,
      workspaceType: library.workspaceType ?? 'personal',
      ownerUserId,
      deviceName: settings.deviceName,
      librarySkillId: library.librarySkillId,
      libraryPath: folder.path,
      manifest: folder.manifest,
      name: entry.name,
      description: entry.description,
      cloudSkillId: library.cloudSkillId ?? resolved ?? entry.overwriteCloudSkillId ?? null,
      versionNo,
      releaseNotes,
      iconBlobRef: library.iconBlobRef,
      tags: library.tags,
    });
    resolved = result.cloudSkillId;
    if (result.reviewStatus === 'pending') {
      addPendingReview(pending, { workspaceId, skillId: result.cloudSkillId, versionId: result.cloudVersionId, name: entry.name });
    }
    if (mode === 'claim') settings.onCloudSkill?.(result.cloudSkill);
  }
  if (resolved === null) throw new Error(msg.uploadNeedsLibrary);
  return resolved;
}

export async function publishPrepared(
  entries: readonly PreparedUploadEntry[],
  mode: UploadMode,
  versionNo: string,
  releaseNotes: string | null,
  settings: PublishSettings,
): Promise<PublishOutcome> {
  const outcome: PublishOutcome = { succeeded: [], failed: [], pending: [] };
  const { ownerUserId, personalSpaceId } = settings;
  if (ownerUserId === null || personalSpaceId === null) {
    outcome.failed = entries.map((entry) => ({ entry, error: new Error(settings.workspaceUnavailable) }));
    return outcome;
  }
  const refused = await refusedOverwrites(entries, settings, ownerUserId);
  for (const entry of entries) {
    if (refused.has(entry)) {
      outcome.failed.push({ entry, error: refused.get(entry) });
      settings.setUploading(entry.rowId, false);
      continue;
    }
    if (mode === 'claim') settings.setUploading(entry.rowId, true);
    try {
      const cloudSkillId = await publishEntry(entry, mode, versionNo, releaseNotes, settings, ownerUserId, personalSpaceId, outcome.pending);
      outcome.succeeded.push({ entry, cloudSkillId });
    } catch (error) {
      outcome.failed.push({ entry, error });
    } finally {
      settings.setUploading(entry.rowId, false);
    }
  }
  return outcome;
}
