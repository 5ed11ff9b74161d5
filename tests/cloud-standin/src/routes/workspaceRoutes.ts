// Spaces, members and invitation links.
import { randomBytes } from 'node:crypto';

import {
  badRequest,
  bodyObject,
  forbidden,
  json,
  noContent,
  notFound,
  nowIso,
  optionalText,
  requiredText,
} from '../http.ts';
import { isSha256Hex, newId, userView, workspaceView } from '../model.ts';
import type { Model, Workspace } from '../model.ts';
import type { Route } from '../router.ts';
import { isRole, memberWorkspace, requireManager, requireRoleOver, roleIn } from './access.ts';
import { pictureAnswer } from './images.ts';

function avatarHash(model: Model, body: Record<string, unknown>): string | null {
  const hash = optionalText(body, 'avatarBlobHash');
  if (hash === null) return null;
  if (!isSha256Hex(hash)) throw badRequest('avatarBlobHash must be a SHA-256 hex digest');
  if (!model.blobs.has(hash)) throw badRequest('avatar blob has not been uploaded', 'MISSING_BLOBS');
  return hash;
}

function touch(workspace: Workspace): void {
  workspace.updatedAt = nowIso();
}

// A space and its skills go; false when there was no such space.
export function dropWorkspace(model: Model, workspaceId: string): boolean {
  if (!model.workspaces.delete(workspaceId)) return false;
  for (const skill of [...model.skills.values()]) {
    if (skill.workspaceId === workspaceId) model.skills.delete(skill.id);
  }
  return true;
}

export const workspaceRoutes: Route[] = [
  {
    name: 'listWorkspaces',
    method: 'GET',
    pattern: '/v1/workspaces',
    auth: true,
    handle: ({ model, user }) =>
      json(
        200,
        [...model.workspaces.values()]
          .filter((workspace) => workspace.members.has(user.id))
          .map((workspace) => workspaceView(workspace, user.id)),
      ),
  },
  {
    name: 'createWorkspace',
    method: 'POST',
    pattern: '/v1/workspaces',
    auth: true,
    handle: ({ model, request, user }) => {
      const body = bodyObject(request);
      const workspaceType = body.workspaceType;
      if (workspaceType !== 'team' && workspaceType !== 'creator') {
        throw badRequest('workspaceType must be "team" or "creator"');
      }
      const now = nowIso();
      const workspace: Workspace = {
        id: newId(),
        workspaceType,
        name: requiredText(body, 'name'),
        description: optionalText(body, 'description'),
        avatarBlobHash: avatarHash(model, body),
        updatedAt: now,
        members: new Map([[user.id, { role: 'owner', joinedAt: now }]]),
        inviteLink: null,
      };
      model.workspaces.set(workspace.id, workspace);
      return json(201, workspaceView(workspace, user.id));
    },
  },
  {
    name: 'updateWorkspace',
    method: 'PATCH',
    pattern: '/v1/workspaces/:workspaceId',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      requireManager(workspace, user);
      const body = bodyObject(request);
      if ('name' in body) workspace.name = requiredText(body, 'name');
      if ('description' in body) workspace.description = optionalText(body, 'description');
      if ('avatarBlobHash' in body) workspace.avatarBlobHash = avatarHash(model, body);
      touch(workspace);
      return json(200, workspaceView(workspace, user.id));
    },
  },
  {
    name: 'deleteWorkspace',
    method: 'DELETE',
    pattern: '/v1/workspaces/:workspaceId',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      if (workspace.workspaceType === 'personal') throw forbidden('the personal space cannot be deleted');
      if (roleIn(workspace, user) !== 'owner') throw forbidden('only the owner can delete this space');
      dropWorkspace(model, workspace.id);
      return noContent();
    },
  },
  {
    name: 'workspaceAvatar',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/avatar',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      return pictureAnswer(model, workspace.avatarBlobHash, 'workspace has no avatar');
    },
  },
  {
    name: 'listWorkspaceMembers',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/members',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      const members = [...workspace.members.entries()].map(([userId, member]) => {
        const profile = userView(model.users.get(userId) ?? { id: userId, username: '', email: null, phone: null, githubLogin: null, avatarUrl: null });
        return {
          userId,
          username: profile.username,
          email: profile.email,
          githubLogin: profile.githubLogin,
          avatarUrl: profile.avatarUrl,
          role: member.role,
          joinedAt: member.joinedAt,
        };
      });
      return json(200, members);
    },
  },
  {
    name: 'getInviteLink',
    method: 'GET',
    pattern: '/v1/workspaces/:workspaceId/invite-link',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      return json(200, workspace.inviteLink);
    },
  },
  {
    name: 'createInviteLink',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/invite-link',
    auth: true,
    handle: ({ model, request, user, origin }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      requireManager(workspace, user);
      if (workspace.workspaceType === 'personal') throw forbidden('the personal space has no invitations');
      const role = bodyObject(request).role;
      if (role !== 'admin' && role !== 'member' && role !== 'viewer') {
        throw badRequest('role must be "admin", "member" or "viewer"');
      }
      workspace.inviteLink = {
        role,
        url: `${origin}/invite/${randomBytes(12).toString('base64url')}`,
        expiresAt: new Date(Date.now() + 7 * 86400 * 1000).toISOString(),
      };
      return json(201, workspace.inviteLink);
    },
  },
  {
    name: 'deleteInviteLink',
    method: 'DELETE',
    pattern: '/v1/workspaces/:workspaceId/invite-link',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      requireManager(workspace, user);
      workspace.inviteLink = null;
      return noContent();
    },
  },
  {
    name: 'updateMemberRole',
    method: 'PATCH',
    pattern: '/v1/workspaces/:workspaceId/members/:userId',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      requireManager(workspace, user);
      const target = workspace.members.get(request.params.userId as string);
      if (target === undefined) throw notFound('member not found');
      const role = bodyObject(request).role;
      if (!isRole(role) || role === 'owner') throw badRequest('role must be "admin", "member" or "viewer"');
      if (target.role === 'owner') throw forbidden("the owner's role cannot be changed");
      requireRoleOver(workspace, user, target.role, role);
      target.role = role;
      touch(workspace);
      return noContent();
    },
  },
  {
    name: 'removeMember',
    method: 'DELETE',
    pattern: '/v1/workspaces/:workspaceId/members/:userId',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      requireManager(workspace, user);
      const userId = request.params.userId as string;
      const target = workspace.members.get(userId);
      if (target === undefined) throw notFound('member not found');
      if (target.role === 'owner') throw forbidden('the owner cannot be removed');
      requireRoleOver(workspace, user, target.role);
      workspace.members.delete(userId);
      touch(workspace);
      return noContent();
    },
  },
  {
    name: 'transferOwnership',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/transfer-ownership',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      if (roleIn(workspace, user) !== 'owner') throw forbidden('only the owner can transfer ownership');
      if (workspace.workspaceType === 'personal') throw forbidden('the personal space cannot be transferred');
      const target = workspace.members.get(requiredText(bodyObject(request), 'userId'));
      if (target === undefined) throw notFound('member not found');
      target.role = 'owner';
      (workspace.members.get(user.id) as { role: string }).role = 'admin';
      touch(workspace);
      return noContent();
    },
  },
  {
    name: 'leaveWorkspace',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/leave',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      if (roleIn(workspace, user) === 'owner') {
        throw forbidden('the owner must transfer ownership before leaving');
      }
      workspace.members.delete(user.id);
      touch(workspace);
      return noContent();
    },
  },
];
