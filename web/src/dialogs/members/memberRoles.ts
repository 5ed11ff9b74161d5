// Who may do what in the manage dialog of a team space or circle: which roles an invitation may
// carry, which member rows the signed-in user may change, and the texts that name a role.
import type { CloudWorkspaceType } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import type { InviteLink, WorkspaceMember, WorkspaceRole } from '../../cloud/records';
import { deriveUsername, normalizeDisplayName } from '../../cloud/usernames';

export type InviteRole = InviteLink['role'];

// What the role control of a member row is: the role as text, the menu of a member the user may
// manage, or the user's own "leave" menu.
export type MemberRowControl = 'static' | 'manage' | 'leave';

export function canOpenManageDialog(role: WorkspaceRole | null | undefined): boolean {
  return role === 'owner' || role === 'admin';
}

// The roles an owner or admin may hand out, both through an invitation and in a member's menu.
export function assignableRoles(role: WorkspaceRole | null | undefined): InviteRole[] {
  if (role === 'owner') return ['admin', 'member', 'viewer'];
  if (role === 'admin') return ['member', 'viewer'];
  return [];
}

export function canManageMember(userRole: WorkspaceRole, userId: string, member: Pick<WorkspaceMember, 'userId' | 'role'>): boolean {
  if (member.userId === userId || member.role === 'owner') return false;
  return userRole === 'owner' || (userRole === 'admin' && member.role !== 'admin');
}

export function memberRowControl(userRole: WorkspaceRole, userId: string, member: Pick<WorkspaceMember, 'userId' | 'role'>): MemberRowControl {
  if (member.role === 'owner') return 'static';
  if (member.userId === userId) return 'leave';
  return canManageMember(userRole, userId, member) ? 'manage' : 'static';
}

export const canTransferOwnership = (role: WorkspaceRole | null | undefined): boolean => role === 'owner';
export const canDisband = (role: WorkspaceRole | null | undefined): boolean => role === 'owner';

export function defaultInviteRole(workspaceType: CloudWorkspaceType): InviteRole {
  return workspaceType === 'creator' ? 'viewer' : 'member';
}

// The role choice that goes with a link found on opening: its own role when it is one this user
// may hand out, otherwise the space type's default (an admin cannot choose "admin", so a link an
// owner made for admins would leave the choice empty).
export function inviteRoleOfLink(link: Pick<InviteLink, 'role'>, workspaceType: CloudWorkspaceType, userRole: WorkspaceRole | null | undefined): InviteRole {
  const role: string = link.role;
  const mine = assignableRoles(userRole).find((assignable) => assignable === role);
  return mine ?? defaultInviteRole(workspaceType);
}

// A link whose expiry has passed (or cannot be read) no longer lets anyone join, so the dialog
// treats it as no link and hands out a fresh one instead.
export function isInviteLinkLive(link: Pick<InviteLink, 'expiresAt'>, now: number): boolean {
  const expires = Date.parse(link.expiresAt);
  return Number.isFinite(expires) && expires > now;
}

const roleKeys: Record<WorkspaceRole, TextKey> = {
  owner: 'teamSkills.roleOwner',
  admin: 'teamSkills.roleAdmin',
  member: 'teamSkills.roleMember',
  viewer: 'teamSkills.roleViewer',
};

const roleDescriptionKeys: Record<InviteRole, TextKey> = {
  admin: 'teamSkills.roleAdminDescription',
  member: 'teamSkills.roleMemberDescription',
  viewer: 'teamSkills.roleViewerDescription',
};

export const roleTextKey = (role: WorkspaceRole): TextKey => roleKeys[role];
export const roleDescriptionKey = (role: InviteRole): TextKey => roleDescriptionKeys[role];

// The member's user name, else a name derived from the GitHub login or e-mail address, else the
// fallback text.
export function memberDisplayName(member: Pick<WorkspaceMember, 'username' | 'email' | 'githubLogin'>, fallback: string): string {
  const name = normalizeDisplayName(typeof member.username === 'string' ? member.username : '');
  if (name !== '') return name;
  const derived = deriveUsername({ githubLogin: member.githubLogin, email: member.email, phone: null });
  return derived !== '' ? derived : fallback;
}

// The expiry as YYYY-MM-DD in local time; the text as it came when it is no date.
export function formatInviteDate(expiresAt: string): string {
  const date = new Date(expiresAt);
  if (Number.isNaN(date.getTime())) return expiresAt;
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// What "Copy link" puts on the clipboard: the address, "#", and the invitation sentence.
export function inviteClipboardText(url: string, shareText: string): string {
  return `${url}#${shareText}`;
}
