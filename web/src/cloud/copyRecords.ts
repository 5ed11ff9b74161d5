// Answers copied key by key: the listed keys are kept (with the defaults the interface relies
// on), all others dropped. An answer that is not the expected object or list throws
// `ShapeError`, which the endpoint functions turn into an `ApiError`.
import type { ManifestFile, SkillManifest } from '../host/records/manifestRecords';
import type {
  AuthSession,
  CatalogEntry,
  CloudInstallation,
  CloudSkill,
  CloudSkillVersion,
  CloudWorkspace,
  WorkspaceMember,
} from './records';

export class ShapeError extends Error {}

type Fields = Record<string, unknown>;

export function asRecord(value: unknown): Fields {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new ShapeError('not an object');
  return value as Fields;
}

export function asList<T>(value: unknown, item: (value: unknown) => T): T[] {
  if (!Array.isArray(value)) throw new ShapeError('not a list');
  return value.map(item);
}

function pick<T>(value: unknown, keys: readonly string[]): T {
  const source = asRecord(value);
  const out: Fields = {};
  for (const key of keys) out[key] = source[key];
  return out as T;
}

const workspaceKeys = ['id', 'workspaceType', 'name', 'role', 'memberCount', 'updatedAt', 'description', 'avatarUrl'];
const memberKeys = ['userId', 'username', 'email', 'githubLogin', 'avatarUrl', 'role', 'joinedAt'];
const skillKeys = [
  'id',
  'workspaceId',
  'createdByUserId',
  'name',
  'slug',
  'description',
  'visibility',
  'latestVersionId',
  'lifecycleStatus',
  'deprecationReason',
  'replacementSkillId',
  'icon',
  'tags',
  'updatedAt',
];
const versionKeys = [
  'id',
  'skillId',
  'versionNo',
  'baseVersionId',
  'contentHash',
  'manifest',
  'releaseNotes',
  'createdByUserId',
  'createdByDisplayName',
  'moderationStatus',
  'createdAt',
];
const installationKeys = [
  'id',
  'skillId',
  'workspaceId',
  'deviceId',
  'instanceId',
  'toolType',
  'localPath',
  'status',
  'installedVersionId',
  'baseHash',
  'updatedAt',
];

export const copyWorkspace = (value: unknown): CloudWorkspace => pick(value, workspaceKeys);
export const copyMember = (value: unknown): WorkspaceMember => pick(value, memberKeys);
export const copyInstallation = (value: unknown): CloudInstallation => pick(value, installationKeys);

export function copyCloudSkill(value: unknown): CloudSkill {
  const skill = pick<CloudSkill>(value, skillKeys);
  const tags = skill.tags as unknown;
  if (tags === undefined || tags === null) skill.tags = [];
  else if (!Array.isArray(tags)) throw new ShapeError('tags is not a list');
  else skill.tags = [...(tags as string[])];
  return skill;
}

const manifestFileKeys = ['path', 'blobHash', 'size', 'mime', 'executable'];

export function copyManifest(value: unknown): SkillManifest {
  const manifest = pick<SkillManifest>(value, ['rootPath', 'contentHash', 'totalSize', 'files']);
  manifest.files = asList(manifest.files, (file) => pick<ManifestFile>(file, manifestFileKeys));
  return manifest;
}

export function copyVersion(value: unknown): CloudSkillVersion {
  const version = pick<CloudSkillVersion>(value, versionKeys);
  version.manifest = copyManifest(version.manifest);
  if (version.createdByDisplayName === undefined) version.createdByDisplayName = null;
  if (version.moderationStatus === undefined) delete version.moderationStatus;
  return version;
}

export function copyCatalogEntry(value: unknown): CatalogEntry {
  const entry = asRecord(value);
  return {
    skill: copyCloudSkill(entry.skill),
    latestVersion: entry.latestVersion === null || entry.latestVersion === undefined ? null : copyVersion(entry.latestVersion),
    installations: entry.installations === undefined ? [] : asList(entry.installations, copyInstallation),
  };
}

// A session is used as it arrives, but it must carry a token and a user to be a session at all.
export function checkedSession(value: unknown): AuthSession {
  const session = asRecord(value);
  const user = asRecord(session.user);
  if (typeof session.accessToken !== 'string' || session.accessToken === '' || typeof user.id !== 'string') {
    throw new ShapeError('not a session');
  }
  return session as AuthSession;
}

export function checkedRecord<T>(value: unknown): T {
  return asRecord(value) as T;
}
