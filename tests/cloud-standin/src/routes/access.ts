// Who may do what in a space: only members see it; owners and admins manage it; viewers only read.
import { forbidden, notFound } from '../http.ts';
import type { Model, Role, Skill, User, Workspace } from '../model.ts';

export function memberWorkspace(model: Model, workspaceId: string, user: User): Workspace {
  const workspace = model.workspaces.get(workspaceId);
  if (workspace === undefined || !workspace.members.has(user.id)) throw notFound('workspace not found');
  return workspace;
}

export function roleIn(workspace: Workspace, user: User): Role {
  return (workspace.members.get(user.id) as { role: Role }).role;
}

export function requireManager(workspace: Workspace, user: User): void {
  const role = roleIn(workspace, user);
  if (role !== 'owner' && role !== 'admin') throw forbidden('only the owner or an admin can manage this space');
}

// An admin may change or remove members and viewers only, and may not make anyone an admin.
export function requireRoleOver(workspace: Workspace, user: User, target: Role, newRole?: Role): void {
  if (roleIn(workspace, user) === 'owner') return;
  if (target === 'admin' || target === 'owner') throw forbidden('only the owner can manage admins');
  if (newRole === 'admin') throw forbidden('only the owner can make admins');
}

export function requireWriter(workspace: Workspace, user: User): void {
  if (roleIn(workspace, user) === 'viewer') throw forbidden('viewers cannot change skills in this space');
}

export function skillIn(model: Model, workspace: Workspace, skillId: string): Skill {
  const skill = model.skills.get(skillId);
  if (skill === undefined || skill.workspaceId !== workspace.id) throw notFound('skill not found');
  return skill;
}

export const isRole = (value: unknown): value is Role =>
  value === 'owner' || value === 'admin' || value === 'member' || value === 'viewer';
