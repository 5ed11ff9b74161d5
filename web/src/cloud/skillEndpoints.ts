// Cloud skills, versions, content review, the catalogue, the sync index, publication and install
// prompts.
import { apiRequestWithStatus } from './apiClient';
import { ApiError } from './apiError';
import { asList, checkedRecord, copyCatalogEntry, copyCloudSkill, copyVersion, ShapeError } from './copyRecords';
import { jsonInit, requestCopied, requestIgnored } from './endpointRequest';
import { kLongOperationTimeoutMs, kPublishTimeoutMs } from './fetchWithTimeout';
import { msg } from './messages';
import type {
  CatalogEntry,
  CloudSkill,
  CloudSkillChange,
  CloudSkillVersion,
  InstallPrompt,
  LocalPublication,
  NewCloudSkill,
  NewSkillVersion,
  PublishOutcome,
  SyncIndexEntry,
  VersionReview,
} from './records';

const skills = (workspaceId: string) => `/v1/workspaces/${workspaceId}/skills`;
const long = { timeoutMs: kLongOperationTimeoutMs };

export function listCloudSkills(workspaceId: string): Promise<CloudSkill[]> {
  return requestCopied(skills(workspaceId), jsonInit('GET'), {}, (value) => asList(value, copyCloudSkill));
}

// Every new skill is private, whatever the caller's record says; no icon means no `icon` key.
export function createCloudSkill(workspaceId: string, input: NewCloudSkill): Promise<CloudSkill> {
  const body = {
    name: input.name,
    slug: input.slug,
    description: input.description,
    icon: input.icon ?? undefined,
    tags: input.tags,
    visibility: 'private',
  };
  return requestCopied(skills(workspaceId), jsonInit('POST', body), long, copyCloudSkill);
}

export function updateCloudSkill(workspaceId: string, skillId: string, change: CloudSkillChange): Promise<CloudSkill> {
  const body = { name: change.name, description: change.description, tags: change.tags, icon: change.icon };
  return requestCopied(`${skills(workspaceId)}/${skillId}`, jsonInit('PATCH', body), long, copyCloudSkill);
}

export function setCloudSkillIcon(workspaceId: string, skillId: string, icon: string | null): Promise<CloudSkill> {
  return requestCopied(`${skills(workspaceId)}/${skillId}`, jsonInit('PATCH', { icon }), long, copyCloudSkill);
}

export function deleteCloudSkill(workspaceId: string, skillId: string): Promise<void> {
  return requestIgnored(`${skills(workspaceId)}/${skillId}`, jsonInit('DELETE'));
}

export function listSkillVersions(workspaceId: string, skillId: string): Promise<CloudSkillVersion[]> {
  return requestCopied(`${skills(workspaceId)}/${skillId}/versions`, jsonInit('GET'), {}, (value) => asList(value, copyVersion));
}

export function createSkillVersion(workspaceId: string, skillId: string, input: NewSkillVersion): Promise<CloudSkillVersion> {
  const body = {
    baseVersionId: input.baseVersionId ?? null,
    contentHash: input.contentHash,
    manifest: input.manifest,
    deviceId: input.deviceId,
    versionNo: input.versionNo,
    releaseNotes: input.releaseNotes,
  };
  return requestCopied(`${skills(workspaceId)}/${skillId}/versions`, jsonInit('POST', body), long, copyVersion);
}

export function getVersionReview(workspaceId: string, skillId: string, versionId: string): Promise<VersionReview> {
  return requestCopied(`${skills(workspaceId)}/${skillId}/versions/${versionId}/review`, jsonInit('GET'), {}, checkedRecord<VersionReview>);
}

export function listSkillCatalog(workspaceId: string): Promise<CatalogEntry[]> {
  return requestCopied(`/v1/workspaces/${workspaceId}/skill-catalog`, jsonInit('GET'), {}, (value) =>
    asList(value, copyCatalogEntry),
  );
}

export function getSyncIndex(workspaceId: string): Promise<SyncIndexEntry[]> {
  return requestCopied(`${skills(workspaceId)}/sync-index`, jsonInit('GET'), {}, (value) =>
    asList(value, (entry) => checkedRecord<SyncIndexEntry>(entry)),
  );
}

const isId = (value: unknown): boolean => typeof value === 'string' && value !== '';

// 202 means the content review is still running; any other success is the published skill.
async function publish(path: string, body: unknown): Promise<PublishOutcome> {
  const answer = await apiRequestWithStatus(path, jsonInit('POST', body, { 'x-velmor-review': '1' }), {
    timeoutMs: kPublishTimeoutMs,
  });
  try {
    if (answer.status === 202) {
      const pending = checkedRecord<{ skillId: string; versionId: string; retryAfterSeconds: number }>(answer.body);
      // Without both ids there is no review to follow.
      if (!isId(pending.skillId) || !isId(pending.versionId)) throw new ShapeError('review answer without ids');
      return {
        kind: 'pendingReview',
        skillId: pending.skillId,
        versionId: pending.versionId,
        retryAfterSeconds: pending.retryAfterSeconds,
      };
    }
    const skill = copyCloudSkill(answer.body);
    if (!isId(skill.id)) throw new ShapeError('published skill without id');
    return { kind: 'published', skill };
  } catch (failure) {
    if (failure instanceof ShapeError) throw new ApiError(msg.invalidResponse, answer.status);
    throw failure;
  }
}

export function publishFromPersonal(workspaceId: string, sourceSkillId: string): Promise<PublishOutcome> {
  return publish(`${skills(workspaceId)}/publish-from-personal`, { sourceSkillId });
}

export function publishFromLocal(workspaceId: string, input: LocalPublication): Promise<PublishOutcome> {
  return publish(`${skills(workspaceId)}/publish-from-local`, {
    name: input.name,
    slug: input.slug,
    icon: input.icon ?? undefined,
    tags: input.tags,
    description: input.description,
    sourceLocalPath: input.sourceLocalPath,
    baseVersionId: null,
    contentHash: input.contentHash,
    manifest: input.manifest,
    deviceId: input.deviceId,
  });
}

export function createInstallPrompt(workspaceId: string, skillId: string, versionId: string): Promise<InstallPrompt> {
  return requestCopied('/v1/install-prompts', jsonInit('POST', { workspaceId, skillId, versionId }), long, checkedRecord<InstallPrompt>);
}
