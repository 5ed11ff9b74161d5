// Seeding the model through the control API: users (each with a personal space), spaces with
// members, blobs, skills with versions built from file contents, system assets and conflicts.
import { randomBytes } from 'node:crypto';

import { createUser } from './auth.ts';
import { badRequest, nowIso } from './http.ts';
import { contentHashOf, newId, sha256Hex, skillView, versionView } from './model.ts';
import type { InviteLink, ManifestFile, Model, Role, Skill, Version, Workspace } from './model.ts';
import { isRole } from './routes/access.ts';
import { reviewFor } from './routes/review.ts';

type Json = Record<string, unknown>;

const list = (value: unknown): Json[] => (Array.isArray(value) ? (value as Json[]) : []);
const text = (value: unknown, fallback: string | null = null): string | null =>
  typeof value === 'string' ? value : fallback;

// File or blob content given as `content` (UTF-8 text) or `contentBase64`.
function contentOf(item: Json): Buffer {
  if (typeof item.contentBase64 === 'string') return Buffer.from(item.contentBase64, 'base64');
  if (typeof item.content === 'string') return Buffer.from(item.content, 'utf8');
  throw badRequest('content or contentBase64 is required');
}

function storeBlob(model: Model, content: Buffer): string {
  const hash = sha256Hex(content);
  model.blobs.set(hash, content);
  return hash;
}

function seedVersion(model: Model, skill: Skill, item: Json): Version {
  const files: ManifestFile[] = list(item.files).map((file) => {
    const content = contentOf(file);
    return {
      path: text(file.path) ?? '',
      blobHash: storeBlob(model, content),
      size: content.length,
      mime: text(file.mime),
      executable: file.executable === true,
    };
  });
  const contentHash = contentHashOf(files);
  const version: Version = {
    id: text(item.id) ?? newId(),
    skillId: skill.id,
    versionNo: text(item.versionNo),
    baseVersionId: text(item.baseVersionId, skill.latestVersionId),
    contentHash,
    manifest: { rootPath: skill.slug, contentHash, totalSize: files.reduce((sum, f) => sum + f.size, 0), files },
    releaseNotes: text(item.releaseNotes),
    createdByUserId: skill.createdByUserId,
    createdByDisplayName: text(item.createdByDisplayName),
    createdAt: nowIso(),
    review: reviewFor({ decision: 'approve' }),
  };
  model.versions.set(version.id, version);
  skill.latestVersionId = version.id;
  return version;
}

// A space's current invitation link, given with its role and expiry (a past one stands for a link
// that ran out); the address is made up when not given.
function seedInviteLink(item: unknown): InviteLink | null {
  if (item === undefined || item === null) return null;
  const link = item as Json;
  if (!isRole(link.role) || link.role === 'owner' || typeof link.expiresAt !== 'string') {
    throw badRequest('inviteLink needs a role other than owner and expiresAt');
  }
  const url = text(link.url) ?? `https://invite.standin.test/invite/${randomBytes(12).toString('base64url')}`;
  return { role: link.role, url, expiresAt: link.expiresAt };
}

export function seed(model: Model, body: Json) {
  const users = list(body.users).map((item) => {
    const avatar = item.avatar === undefined ? null : `blob:${storeBlob(model, contentOf(item.avatar as Json))}`;
    const user = createUser(model, {
      id: text(item.id) ?? undefined,
      username: text(item.username, '') as string,
      email: text(item.email),
      phone: text(item.phone),
      githubLogin: text(item.githubLogin),
      avatarUrl: avatar,
    });
    const personal = [...model.workspaces.values()].find(
      (w) => w.workspaceType === 'personal' && w.members.get(user.id)?.role === 'owner',
    ) as Workspace;
    return { id: user.id, personalWorkspaceId: personal.id };
  });
  const workspaces = list(body.workspaces).map((item) => {
    const type = item.workspaceType;
    if (type !== 'personal' && type !== 'team' && type !== 'creator') throw badRequest('bad workspaceType');
    const members = new Map<string, { role: Role; joinedAt: string }>();
    for (const member of list(item.members)) {
      if (typeof member.userId !== 'string' || !isRole(member.role)) throw badRequest('members need userId and role');
      members.set(member.userId, { role: member.role, joinedAt: nowIso() });
    }
    const avatar = item.avatar === undefined ? null : storeBlob(model, contentOf(item.avatar as Json));
    const workspace: Workspace = {
      id: text(item.id) ?? newId(),
      workspaceType: type,
      name: text(item.name, 'Space') as string,
      description: text(item.description),
      avatarBlobHash: avatar,
      updatedAt: nowIso(),
      members,
      inviteLink: seedInviteLink(item.inviteLink),
    };
    model.workspaces.set(workspace.id, workspace);
    return { id: workspace.id };
  });
  const blobs = list(body.blobs).map((item) => storeBlob(model, contentOf(item)));
  const skills = list(body.skills).map((item) => {
    const workspaceId = text(item.workspaceId);
    if (workspaceId === null || !model.workspaces.has(workspaceId)) throw badRequest('skills need a known workspaceId');
    const skill: Skill = {
      id: text(item.id) ?? newId(),
      workspaceId,
      createdByUserId: text(item.createdByUserId, '') as string,
      name: text(item.name, 'Skill') as string,
      slug: text(item.slug, 'skill') as string,
      description: text(item.description),
      visibility: text(item.visibility, 'private') as string,
      latestVersionId: null,
      lifecycleStatus: text(item.lifecycleStatus, 'active') as string,
      deprecationReason: null,
      replacementSkillId: null,
      icon: item.iconContent === undefined ? text(item.icon) : `blob:${storeBlob(model, contentOf(item.iconContent as Json))}`,
      tags: Array.isArray(item.tags) ? (item.tags as string[]) : [],
      updatedAt: nowIso(),
    };
    model.skills.set(skill.id, skill);
    const versions = list(item.versions).map((version) => versionView(seedVersion(model, skill, version)));
    return { ...skillView(skill), versions };
  });
  const systemAssets = list(body.systemAssets).map((item) => {
    const asset = {
      id: text(item.id) ?? newId(),
      type: text(item.type, 'skill_icon') as string,
      key: text(item.key, '') as string,
      blobRef: `blob:${storeBlob(model, contentOf(item))}`,
    };
    model.systemAssets.push(asset);
    return asset;
  });
  const conflicts = list(body.conflicts).map((item) => {
    const entry = {
      id: text(item.id) ?? newId(),
      status: text(item.status, 'pending') as string,
      skillId: text(item.skillId, '') as string,
      userId: text(item.userId, '') as string,
      resolution: null,
    };
    model.conflicts.set(entry.id, entry);
    return { id: entry.id };
  });
  if (typeof body.phase === 'string') model.phase = body.phase;
  return { users, workspaces, blobs, skills, systemAssets, conflicts };
}
