import { describe, expect, it } from 'vitest';

import type { WorkspaceRole } from '../../cloud/records';
import {
  assignableRoles,
  canDisband,
  canOpenManageDialog,
  canTransferOwnership,
  defaultInviteRole,
  formatInviteDate,
  inviteClipboardText,
  inviteRoleOfLink,
  isInviteLinkLive,
  memberDisplayName,
  memberRowControl,
} from './memberRoles';

describe('what each role of the signed-in user allows', () => {
  const cases: Array<{ role: WorkspaceRole; dialog: boolean; invite: string[]; transfer: boolean; disband: boolean }> = [
    { role: 'owner', dialog: true, invite: ['admin', 'member', 'viewer'], transfer: true, disband: true },
    { role: 'admin', dialog: true, invite: ['member', 'viewer'], transfer: false, disband: false },
    { role: 'member', dialog: false, invite: [], transfer: false, disband: false },
    { role: 'viewer', dialog: false, invite: [], transfer: false, disband: false },
  ];
  it.each(cases)('$role', ({ role, dialog, invite, transfer, disband }) => {
    expect(canOpenManageDialog(role)).toBe(dialog);
    expect(assignableRoles(role)).toEqual(invite);
    expect(canTransferOwnership(role)).toBe(transfer);
    expect(canDisband(role)).toBe(disband);
  });
});

describe('the role control of each member row', () => {
  const me = 'u-me';
  const cases: Array<{ name: string; userRole: WorkspaceRole; member: { userId: string; role: WorkspaceRole }; want: string }> = [
    { name: 'owner sees own row as text', userRole: 'owner', member: { userId: me, role: 'owner' }, want: 'static' },
    { name: 'owner manages an admin', userRole: 'owner', member: { userId: 'u2', role: 'admin' }, want: 'manage' },
    { name: 'owner manages a member', userRole: 'owner', member: { userId: 'u2', role: 'member' }, want: 'manage' },
    { name: 'owner manages a viewer', userRole: 'owner', member: { userId: 'u2', role: 'viewer' }, want: 'manage' },
    { name: 'admin cannot change the owner', userRole: 'admin', member: { userId: 'u2', role: 'owner' }, want: 'static' },
    { name: 'admin cannot change another admin', userRole: 'admin', member: { userId: 'u2', role: 'admin' }, want: 'static' },
    { name: 'admin manages a member', userRole: 'admin', member: { userId: 'u2', role: 'member' }, want: 'manage' },
    { name: 'admin manages a viewer', userRole: 'admin', member: { userId: 'u2', role: 'viewer' }, want: 'manage' },
    { name: 'admin may only leave on own row', userRole: 'admin', member: { userId: me, role: 'admin' }, want: 'leave' },
    { name: 'a member sees others as text', userRole: 'member', member: { userId: 'u2', role: 'viewer' }, want: 'static' },
  ];
  it.each(cases)('$name', ({ userRole, member, want }) => {
    expect(memberRowControl(userRole, me, member)).toBe(want);
  });
});

describe('invitation roles and links', () => {
  it('starts a circle at read-only and a team space at member, and keeps a found link role', () => {
    expect(defaultInviteRole('creator')).toBe('viewer');
    expect(defaultInviteRole('team')).toBe('member');
  });

  it.each([
    // link role, space type, the user's role, the role the choice starts at
    ['admin', 'creator', 'owner', 'admin'],
    ['viewer', 'team', 'owner', 'viewer'],
    ['admin', 'team', 'admin', 'member'],
    ['admin', 'creator', 'admin', 'viewer'],
    ['member', 'creator', 'admin', 'member'],
    ['owner', 'creator', 'owner', 'viewer'],
    ['superuser', 'team', 'owner', 'member'],
  ] as const)('a found %s link in a %s space, seen by an %s, starts the choice at %s', (linkRole, type, userRole, expected) => {
    const role = inviteRoleOfLink({ role: linkRole as never }, type, userRole);
    expect(role).toBe(expected);
    expect(assignableRoles(userRole)).toContain(role);
  });

  it('counts a link as live only before its expiry', () => {
    const now = Date.parse('2026-12-17T12:00:00Z');
    expect(isInviteLinkLive({ expiresAt: '2026-12-24T12:00:00Z' }, now)).toBe(true);
    expect(isInviteLinkLive({ expiresAt: '2026-12-17T12:00:00Z' }, now)).toBe(false);
    expect(isInviteLinkLive({ expiresAt: '2026-12-10T12:00:00Z' }, now)).toBe(false);
    expect(isInviteLinkLive({ expiresAt: 'soon' }, now)).toBe(false);
  });

  it('copies the address, "#" and the sentence with nothing between', () => {
    expect(inviteClipboardText('https://x.test/invite/a', 'You are invited to join the "T" team')).toBe(
      'https://x.test/invite/a#You are invited to join the "T" team',
    );
  });

  it('shows the expiry as the local calendar date', () => {
    const local = new Date(2026, 0, 5, 23, 30);
    expect(formatInviteDate(local.toISOString())).toBe('2026-01-05');
  });
});

describe('memberDisplayName', () => {
  const cases = [
    { member: { username: '  Ada   Lovelace ', email: 'a@x.test', githubLogin: 'ada' }, want: 'Ada Lovelace' },
    { member: { username: '', email: 'grace@x.test', githubLogin: 'ghopper' }, want: 'ghopper' },
    { member: { username: '', email: 'grace@x.test', githubLogin: null }, want: 'grace' },
    { member: { username: '', email: null, githubLogin: null }, want: 'Member without an email' },
  ];
  it.each(cases)('$want', ({ member, want }) => {
    expect(memberDisplayName(member, 'Member without an email')).toBe(want);
  });
});
