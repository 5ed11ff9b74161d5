// Uploads a library skill and links it with the cloud skill that received the version.
import { completeLibrarySkillClaim } from '../host/cloudCommands';
import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import type { SkillManifest } from '../host/records/manifestRecords';
import { prepareSkillUpload } from '../host/skillFileCommands';
import { msg } from './messages';
import { uploadSkillToSpace } from './uploadSkillToSpace';
import type { UploadResult } from './uploadSkillToSpace';

export interface LibraryUploadRequest {
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  ownerUserId: string;
  deviceName: string;
  librarySkillId: string;
  libraryPath: string;
  manifest: SkillManifest;
  name: string;
  description: string | null;
  cloudSkillId: string | null;
  versionNo?: string | null;
  releaseNotes?: string | null;
  iconBlobRef?: string | null;
  tags?: readonly string[];
  missingSkillMessage?: string;
}

// The link is recorded whatever the review status; a pending review is the caller's to follow.
export async function uploadLibrarySkillToSpace(request: LibraryUploadRequest): Promise<UploadResult> {
  const result = await uploadSkillToSpace({
    workspaceId: request.workspaceId,
    ownerUserId: request.ownerUserId,
    name: request.name,
    description: request.description,
    skillPath: request.libraryPath,
    manifest: request.manifest,
    deviceName: request.deviceName,
    versionNo: request.versionNo,
    releaseNotes: request.releaseNotes,
    iconBlobRef: request.iconBlobRef,
    tags: request.tags,
    missingSkillMessage: request.missingSkillMessage,
    identityTarget: request.cloudSkillId,
  });
  await completeLibrarySkillClaim({
    ownerUserId: request.ownerUserId,
    librarySkillId: request.librarySkillId,
    cloudSkillId: result.cloudSkillId,
    cloudVersionId: result.cloudVersionId,
    manifestContentHash: result.manifest.contentHash,
    workspaceId: request.workspaceId,
    workspaceType: request.workspaceType,
  });
  return result;
}

export interface PersonalUploadRequest {
  ownerUserId: string;
  workspaceId: string;
  deviceName: string;
  librarySkillId: string;
  libraryPath: string;
  name: string;
  description: string | null;
  tags?: readonly string[];
}

// Right after a skill was taken into the library: its folder becomes a new personal cloud skill.
export async function uploadLibrarySkillToPersonalSpace(request: PersonalUploadRequest): Promise<void> {
  const [prepared] = await prepareSkillUpload([request.libraryPath]);
  if (prepared === undefined) throw new Error(msg.libraryContentUnreadable(request.libraryPath));
  await uploadLibrarySkillToSpace({
    ...request,
    workspaceType: 'personal',
    manifest: prepared.manifest,
    cloudSkillId: null,
  });
}
