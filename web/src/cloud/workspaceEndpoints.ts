// Spaces, members and invitation links.
import { asList, checkedRecord, copyMember, copyWorkspace } from './copyRecords';
import { jsonInit, requestCopied, requestIgnored } from './endpointRequest';
import type { CloudWorkspace, InviteLink, NewWorkspace, WorkspaceChange, WorkspaceMember, WorkspaceRole } from './records';

const base = (workspaceId: string) => `/v1/workspaces/${workspaceId}`;

export function listWorkspaces(): Promise<CloudWorkspace[]> {
  return requestCopied('/v1/workspaces', jsonInit('GET'), {}, (value) => asList(value, copyWorkspace));
}

export function createWorkspace(input: NewWorkspace): Promise<CloudWorkspace> {
  const body = {
    name: input.name,
    workspaceType: input.workspaceType,
    description: input.description ?? undefined,
    avatarBlobHash: input.avatarBlobHash ?? undefined,
  };
  return requestCopied('/v1/workspaces', jsonInit('POST', body), {}, copyWorkspace);
}

// `avatarBlobHash` is sent only when a new picture was uploaded.
export function updateWorkspace(workspaceId: string, change: WorkspaceChange): Promise<CloudWorkspace> {
  const body = { name: change.name, description: change.description, avatarBlobHash: change.avatarBlobHash ?? undefined };
  return requestCopied(base(workspaceId), jsonInit('PATCH', body), {}, copyWorkspace);
}

export function deleteWorkspace(workspaceId: string): Promise<void> {
  return requestIgnored(base(workspaceId), jsonInit('DELETE'));
}

export function listWorkspaceMembers(workspaceId: string): Promise<WorkspaceMember[]> {
  return requestCopied(`${base(workspaceId)}/members`, jsonInit('GET'), {}, (value) => asList(value, copyMember));
}

// Null when the space has no link.
export function getInviteLink(workspaceId: string): Promise<InviteLink | null> {
  return requestCopied(`${base(workspaceId)}/invite-link`, jsonInit('GET'), {}, (value) =>
    value === null || value === undefined ? null : checkedRecord<InviteLink>(value),
  );
}

export function createInviteLink(workspaceId: string, role: InviteLink['role']): Promise<InviteLink> {
  return requestCopied(`${base(workspaceId)}/invite-link`, jsonInit('POST', { role }), {}, checkedRecord<InviteLink>);
}

export function deleteInviteLink(workspaceId: string): Promise<void> {
  return requestIgnored(`${base(workspaceId)}/invite-link`, jsonInit('DELETE'));
}

export function updateMemberRole(workspaceId: string, userId: string, role: Exclude<WorkspaceRole, 'owner'>): Promise<void> {
  return requestIgnored(`${base(workspaceId)}/members/${userId}`, jsonInit('PATCH', { role }));
}

export function removeMember(workspaceId: string, userId: string): Promise<void> {
  return requestIgnored(`${base(workspaceId)}/members/${userId}`, jsonInit('DELETE'));
}

export function transferOwnership(workspaceId: string, userId: string): Promise<void> {
  return requestIgnored(`${base(workspaceId)}/transfer-ownership`, jsonInit('POST', { userId }));
}

export function leaveWorkspace(workspaceId: string): Promise<void> {
  return requestIgnored(`${base(workspaceId)}/leave`, jsonInit('POST'));
}
