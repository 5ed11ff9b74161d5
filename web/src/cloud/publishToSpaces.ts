// One publication of a skill into one or more team or circle spaces, from the device (a local or
// library skill) or from the personal space, with the review follow-up of versions the service
// holds back. The native link is recorded only for immediate publications.
import { completeLibrarySkillClaim } from '../host/cloudCommands';
import { ingestSkillIntoLibrary, snapshotLibrarySkillToWorkspace } from '../host/libraryCommands';
import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import { prepareSkillUpload } from '../host/skillFileCommands';
import { promoteStagedIcon } from '../skills/stagedIcons';
import { kBlobTransferConcurrency, mapWithConcurrency } from './mapWithConcurrency';
import type { CloudSkill, PublishOutcome } from './records';
import { registerDevice } from './registerDevice';
import { publishFromLocal, publishFromPersonal } from './skillEndpoints';
import { deriveSkillSlug } from './skillSlug';
import { uploadSkillFiles } from './uploadSkillFiles';

export interface PublishTarget {
  id: string;
}

export interface LocalPublishable {
  source: 'local';
  id: string;
  name: string;
  description: string | null;
  contentHash: string | null;
  path: string | null;
  paths: readonly string[];
  projectRoots: Record<string, string>;
  librarySkillId: string | null;
  libraryPath: string | null;
  iconBlobRef: string | null;
  tags: readonly string[];
}

export interface PersonalPublishable {
  source: 'personal';
  id: string;
  name: string;
  description: string | null;
}

export type PublishableSkill = LocalPublishable | PersonalPublishable;

export interface PublishContext {
  ownerUserId: string;
  workspaceType: CloudWorkspaceType;
  deviceName: string;
  // The failure of a device publication before anything was sent (its text is the page's).
  failure: () => Error;
  onPublished?: (skill: CloudSkill) => void;
  // Starts the review follow-up of a held-back version in the given space.
  followReview: (spaceId: string, outcome: Extract<PublishOutcome, { kind: 'pendingReview' }>) => void;
}

interface LibrarySource {
  librarySkillId: string;
  folder: string;
  iconRef: string | null;
}

async function librarySourceOf(skill: LocalPublishable, firstSpace: string, context: PublishContext): Promise<LibrarySource> {
  if (skill.librarySkillId !== null) {
    const folder = skill.libraryPath ?? skill.path;
    if (!folder) throw context.failure();
    return { librarySkillId: skill.librarySkillId, folder, iconRef: skill.iconBlobRef };
  }
  const paths = skill.paths.length > 0 ? [...skill.paths] : skill.path ? [skill.path] : [];
  if (paths.length === 0) throw context.failure();
  const ingested = await ingestSkillIntoLibrary({ paths, projectRoots: skill.projectRoots, workspaceId: firstSpace });
  if (!ingested.libraryPath) throw context.failure();
  return { librarySkillId: ingested.librarySkillId, folder: ingested.libraryPath, iconRef: ingested.iconBlobRef };
}

// Resolves to the number of immediate publications.
async function publishLocal(targets: readonly PublishTarget[], skill: LocalPublishable, context: PublishContext): Promise<number> {
  const contentHash = skill.contentHash;
  if (!contentHash) throw context.failure();
  const source = await librarySourceOf(skill, (targets[0] as PublishTarget).id, context);
  const [prepared] = await prepareSkillUpload([source.folder]);
  if (prepared === undefined) throw context.failure();
  const manifest = prepared.manifest;
  await uploadSkillFiles(source.folder, manifest);
  const slug = deriveSkillSlug(skill.name, manifest.contentHash);
  const icon = source.iconRef ? await promoteStagedIcon(source.iconRef) : null;
  const deviceId = await registerDevice(context.deviceName);
  let linked = false;
  let counted = 0;
  await mapWithConcurrency(targets, kBlobTransferConcurrency, async (target) => {
    const outcome = await publishFromLocal(target.id, {
      name: skill.name,
      slug,
      icon,
      tags: [...skill.tags],
      description: skill.description || undefined,
      sourceLocalPath: source.folder,
      contentHash: manifest.contentHash,
      manifest,
      deviceId,
    });
    if (outcome.kind === 'pendingReview') return context.followReview(target.id, outcome);
    counted += 1;
    // Only the first immediate publication links the library skill; a failed link fails it all.
    if (!linked && outcome.skill.latestVersionId) {
      linked = true;
      await completeLibrarySkillClaim({
        ownerUserId: context.ownerUserId,
        librarySkillId: source.librarySkillId,
        cloudSkillId: outcome.skill.id,
        cloudVersionId: outcome.skill.latestVersionId,
        manifestContentHash: manifest.contentHash,
        workspaceId: target.id,
        workspaceType: context.workspaceType,
      });
    }
    context.onPublished?.(outcome.skill);
  });
  return counted;
}

// A copy of the personal skill's library folder goes into the space folder and is linked; both
// steps are best effort.
async function recordPersonalPublication(skill: PersonalPublishable, target: PublishTarget, published: CloudSkill, context: PublishContext) {
  const snapshot = await snapshotLibrarySkillToWorkspace({
    ownerUserId: context.ownerUserId,
    cloudSkillId: skill.id,
    workspaceId: target.id,
  });
  if (!published.latestVersionId) return;
  await completeLibrarySkillClaim({
    ownerUserId: context.ownerUserId,
    librarySkillId: snapshot.librarySkillId,
    cloudSkillId: published.id,
    cloudVersionId: published.latestVersionId,
    manifestContentHash: snapshot.contentHash,
    workspaceId: target.id,
    workspaceType: context.workspaceType,
  });
}

async function publishPersonal(targets: readonly PublishTarget[], skill: PersonalPublishable, context: PublishContext): Promise<number> {
  let counted = 0;
  await mapWithConcurrency(targets, kBlobTransferConcurrency, async (target) => {
    const outcome = await publishFromPersonal(target.id, skill.id);
    if (outcome.kind === 'pendingReview') return context.followReview(target.id, outcome);
    counted += 1;
    await recordPersonalPublication(skill, target, outcome.skill, context).catch(() => undefined);
    context.onPublished?.(outcome.skill);
  });
  return counted;
}

export function publishToSpaces(targets: readonly PublishTarget[], skill: PublishableSkill, context: PublishContext): Promise<number> {
  return skill.source === 'personal' ? publishPersonal(targets, skill, context) : publishLocal(targets, skill, context);
}
