// Uploads a skill folder as a version of a cloud skill in a space, creating the cloud skill when
// no identity target is given. A cloud skill created here is deleted again when no version could
// be obtained, so an upload leaves a skill with a version or nothing new.
import type { SkillManifest } from '../host/records/manifestRecords';
import { ApiError } from './apiError';
import { createCloudSkillWithRetry } from './createCloudSkillWithRetry';
import { listingChanges } from './listingChanges';
import { msg } from './messages';
import type { CloudSkill, CloudSkillVersion } from './records';
import { registerDevice } from './registerDevice';
import { createSkillVersion, deleteCloudSkill, listCloudSkills, listSkillVersions, updateCloudSkill } from './skillEndpoints';
import { deriveSkillSlug, freeSlug } from './skillSlug';
import { readUploadFrontMatter } from './uploadFrontMatter';
import { resolveUploadIcon } from './uploadIcon';
import { uploadSkillFiles } from './uploadSkillFiles';

export interface UploadRequest {
  workspaceId: string;
  ownerUserId: string;
  name: string;
  description: string | null;
  skillPath: string;
  manifest: SkillManifest;
  deviceName: string;
  versionNo?: string | null;
  releaseNotes?: string | null;
  iconBlobRef?: string | null;
  tags?: readonly string[];
  missingSkillMessage?: string;
  identityTarget?: string | null;
}

export interface UploadResult {
  cloudSkillId: string;
  cloudVersionId: string;
  cloudSkill: CloudSkill;
  manifest: SkillManifest;
  reviewStatus: string;
}

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

interface VersionTarget {
  skillId: string;
  // The cloud skill's latest version before this upload.
  baseVersionId: string | null;
}

async function existingOrNewVersion(
  request: UploadRequest,
  target: VersionTarget,
  deviceId: string,
): Promise<{ version: CloudSkillVersion; isNew: boolean }> {
  const versions = await listSkillVersions(request.workspaceId, target.skillId);
  const same = versions.find((version) => version.contentHash === request.manifest.contentHash);
  if (same !== undefined) return { version: same, isNew: false };
  const created = await createSkillVersion(request.workspaceId, target.skillId, {
    baseVersionId: target.baseVersionId,
    contentHash: request.manifest.contentHash,
    manifest: request.manifest,
    deviceId,
    versionNo: request.versionNo ?? null,
    releaseNotes: request.releaseNotes ?? null,
  });
  if (typeof created.id !== 'string' || created.id === '') throw new ApiError(msg.invalidResponse, 200);
  return { version: created, isNew: true };
}

// Removes a skill this upload created; a failed removal joins both texts.
async function withoutCreatedSkill(workspaceId: string, skillId: string, failure: unknown): Promise<never> {
  try {
    await deleteCloudSkill(workspaceId, skillId);
  } catch (cleanup) {
    throw new Error(msg.cloudSkillCleanupFailed(messageOf(failure), messageOf(cleanup)));
  }
  throw failure;
}

export async function uploadSkillToSpace(request: UploadRequest): Promise<UploadResult> {
  const { workspaceId, manifest } = request;
  const deviceId = await registerDevice(request.deviceName);
  const frontMatter = await readUploadFrontMatter(request.skillPath, manifest);
  const candidate = frontMatter.slug ?? deriveSkillSlug(request.name, manifest.contentHash);
  const skills = await listCloudSkills(workspaceId);
  let target: CloudSkill | undefined;
  if (request.identityTarget !== undefined && request.identityTarget !== null) {
    target = skills.find((skill) => skill.id === request.identityTarget);
    if (target === undefined) throw new Error(request.missingSkillMessage ?? msg.cloudSkillMissing);
  }
  const slug = freeSlug(candidate, manifest.contentHash, new Set(skills.map((skill) => skill.slug)));
  const icon = await resolveUploadIcon(request.iconBlobRef, frontMatter.icon, request.skillPath);
  const created = target === undefined;
  let cloudSkill: CloudSkill;
  let versionTarget: VersionTarget;
  if (target === undefined) {
    cloudSkill = await createCloudSkillWithRetry(workspaceId, {
      name: request.name,
      slug,
      description: request.description,
      icon,
      tags: [...(request.tags ?? [])],
    });
    versionTarget = { skillId: cloudSkill.id, baseVersionId: cloudSkill.latestVersionId ?? null };
  } else {
    versionTarget = { skillId: target.id, baseVersionId: target.latestVersionId ?? null };
    const change = listingChanges(target, { name: request.name, description: request.description, tags: request.tags, icon });
    cloudSkill = Object.keys(change).length > 0 ? await updateCloudSkill(workspaceId, target.id, change) : target;
  }
  let obtained: { version: CloudSkillVersion; isNew: boolean };
  try {
    await uploadSkillFiles(request.skillPath, manifest);
    obtained = await existingOrNewVersion(request, versionTarget, deviceId);
  } catch (failure) {
    if (created) return withoutCreatedSkill(workspaceId, versionTarget.skillId, failure);
    throw failure;
  }
  const { version, isNew } = obtained;
  return {
    cloudSkillId: versionTarget.skillId,
    cloudVersionId: version.id,
    cloudSkill: isNew ? { ...cloudSkill, id: versionTarget.skillId, latestVersionId: version.id } : cloudSkill,
    manifest,
    reviewStatus: version.moderationStatus ?? 'approved',
  };
}
