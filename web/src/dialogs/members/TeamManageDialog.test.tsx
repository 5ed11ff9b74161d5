import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/workspaceEndpoints', () => ({
  listWorkspaceMembers: vi.fn(),
  getInviteLink: vi.fn(),
  createInviteLink: vi.fn(),
  deleteInviteLink: vi.fn(),
  updateMemberRole: vi.fn(),
  removeMember: vi.fn(),
  transferOwnership: vi.fn(),
  leaveWorkspace: vi.fn(),
  updateWorkspace: vi.fn(),
  deleteWorkspace: vi.fn(),
  createWorkspace: vi.fn(),
}));
vi.mock('../../app/copyText', () => ({ copyText: vi.fn(async () => undefined) }));

import { copyText } from '../../app/copyText';
import { ApiError } from '../../cloud/apiError';
import type { CloudWorkspace, InviteLink, WorkspaceMember, WorkspaceRole } from '../../cloud/records';
import * as endpoints from '../../cloud/workspaceEndpoints';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';
import { TeamMembersEntry } from './TeamMembersEntry';

const me = 'u-me';
const api = vi.mocked(endpoints);

function space(role: WorkspaceRole, workspaceType: 'team' | 'creator' = 'team'): CloudWorkspace {
  return { id: 'ws-1', workspaceType, name: 'Platform', role, memberCount: 4, updatedAt: '', description: 'Tools', avatarUrl: null };
}

function member(userId: string, username: string, role: WorkspaceRole): WorkspaceMember {
  return { userId, username, email: null, githubLogin: null, avatarUrl: null, role, joinedAt: '' };
}

function link(role: InviteLink['role'], expiresAt = new Date(Date.now() + 7 * 86_400_000).toISOString()): InviteLink {
  return { role, url: `https://cloud.test/invite/${role}`, expiresAt };
}

function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

const refresh = vi.fn(async () => undefined);

function renderEntry(workspace: CloudWorkspace) {
  return render(
    <LocaleContext.Provider value="en-US">
      <ToastProvider>
        <TeamMembersEntry workspace={workspace} userId={me} refreshWorkspaceCatalog={refresh} />
      </ToastProvider>
    </LocaleContext.Provider>,
  );
}

async function openDialog(workspace: CloudWorkspace) {
  renderEntry(workspace);
  fireEvent.click(screen.getByRole('button', { name: 'Members' }));
  const dialog = await screen.findByRole('dialog');
  await waitFor(() => expect(within(dialog).getByRole('button', { name: 'Copy link' })).toHaveProperty('disabled', false));
  return dialog;
}

// The open role menu's entries, roles and check marks included.
function menuEntries(): HTMLButtonElement[] {
  return Array.from(screen.getByRole('menu').querySelectorAll('button'));
}

async function chooseFromMenu(name: string, item: string) {
  fireEvent.click(await screen.findByRole('button', { name: new RegExp(`^Change role of ${name} `) }));
  const entry = menuEntries().find((button) => button.textContent === item);
  fireEvent.click(entry as HTMLButtonElement);
}

beforeEach(() => {
  vi.clearAllMocks();
  // Failures shown to the user are also written to the console; keep the test output clean.
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  api.listWorkspaceMembers.mockResolvedValue([
    member('u-owner', 'Olga', 'owner'),
    member('u-admin', 'Adam', 'admin'),
    member('u-member', 'Mia', 'member'),
    member(me, 'Me', 'admin'),
  ]);
  api.getInviteLink.mockResolvedValue(null);
  api.createInviteLink.mockImplementation(async (_id, role) => link(role));
  api.updateMemberRole.mockResolvedValue(undefined);
  api.updateWorkspace.mockImplementation(async () => space('owner'));
});

describe('who sees what', () => {
  it.each([
    { role: 'member' as const, button: false },
    { role: 'viewer' as const, button: false },
    { role: 'admin' as const, button: true },
    { role: 'owner' as const, button: true },
  ])('a $role sees the Members button: $button', ({ role, button }) => {
    renderEntry(space(role));
    expect(screen.queryByRole('button', { name: 'Members' }) !== null).toBe(button);
  });

  it('an admin cannot change another admin, manages members without transfer, and has no Disband', async () => {
    const dialog = await openDialog(space('admin'));
    await within(dialog).findByText('Members (4)');
    expect(within(dialog).queryByRole('button', { name: /^Change role of Adam / })).toBeNull();
    expect(within(dialog).queryByRole('button', { name: /^Change role of Olga / })).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: /^Change role of Mia / }));
    expect(menuEntries().map((item) => [item.textContent, item.getAttribute('aria-checked')])).toEqual([
      ['Member', 'true'],
      ['Read-only member', 'false'],
      ['Remove', null],
    ]);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(within(dialog).getByRole('button', { name: /^Change role of Me / }));
    expect(menuEntries().map((item) => item.textContent)).toEqual(['Leave team']);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(within(dialog).getByRole('tab', { name: 'Space Settings' }));
    expect(within(dialog).getByLabelText('Team name')).toBeTruthy();
    expect(within(dialog).queryByRole('button', { name: 'Disband team' })).toBeNull();
  });

  it('an owner may transfer ownership, and disbands from the settings tab', async () => {
    api.deleteWorkspace.mockResolvedValue(undefined);
    const dialog = await openDialog(space('owner'));
    fireEvent.click(await within(dialog).findByRole('button', { name: /^Change role of Adam / }));
    expect(menuEntries().map((item) => item.textContent)).toEqual(['Admin', 'Member', 'Read-only member', 'Transfer ownership', 'Remove']);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(within(dialog).getByRole('tab', { name: 'Space Settings' }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Disband team' }));
    const prompt = screen.getByRole('dialog', { name: 'Disband Platform' });
    fireEvent.click(within(prompt).getByRole('button', { name: 'Disband' }));
    await screen.findByText('Team disbanded.');
    expect(api.deleteWorkspace).toHaveBeenCalledWith('ws-1');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(refresh).toHaveBeenCalledWith();
  });
});

describe('invitation link', () => {
  it.each([
    { type: 'team' as const, role: 'member' },
    { type: 'creator' as const, role: 'viewer' },
  ])('in a $type space Copy link creates a $role link once and copies address # sentence', async ({ type, role }) => {
    const dialog = await openDialog(space('owner', type));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Copy link' }));
    await screen.findByText('Invitation link copied.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Copy link' }));
    await waitFor(() => expect(copyText).toHaveBeenCalledTimes(2));
    expect(api.createInviteLink).toHaveBeenCalledTimes(1);
    expect(api.createInviteLink).toHaveBeenCalledWith('ws-1', role);
    expect(copyText).toHaveBeenLastCalledWith(`https://cloud.test/invite/${role}#You are invited to join the "Platform" team`);
    expect(within(dialog).getByText(/^Current link, valid until: \d{4}-\d\d-\d\d$/)).toBeTruthy();
  });

  it('changing the role with a current link replaces the link at once; without one it only sets the choice', async () => {
    const dialog = await openDialog(space('admin'));
    fireEvent.click(within(dialog).getByRole('combobox'));
    fireEvent.click(screen.getByRole('option', { name: /Read-only member/ }));
    expect(api.createInviteLink).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Copy link' }));
    await waitFor(() => expect(api.createInviteLink).toHaveBeenCalledWith('ws-1', 'viewer'));
    fireEvent.click(within(dialog).getByRole('combobox'));
    expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual([
      'MemberCan publish skills',
      'Read-only memberRead-only access',
    ]);
    fireEvent.click(screen.getByRole('option', { name: /^Member/ }));
    await waitFor(() => expect(api.createInviteLink).toHaveBeenLastCalledWith('ws-1', 'member'));
    expect(api.createInviteLink).toHaveBeenCalledTimes(2);
  });

  it('treats an expired link as none and hands out a fresh one', async () => {
    api.getInviteLink.mockResolvedValue(link('admin', '2020-01-01T00:00:00Z'));
    const dialog = await openDialog(space('owner'));
    expect(within(dialog).getByText('Anyone with the link can join. The link expires in 7 days.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Copy link' }));
    await waitFor(() => expect(copyText).toHaveBeenCalledWith('https://cloud.test/invite/member#You are invited to join the "Platform" team'));
  });

  it('a failed creation shows its text and copies nothing; ending resets the circle to read-only', async () => {
    api.getInviteLink.mockResolvedValue(link('admin'));
    api.deleteInviteLink.mockResolvedValue(undefined);
    api.createInviteLink.mockRejectedValueOnce(new ApiError('boom', 500));
    const dialog = await openDialog(space('owner', 'creator'));
    expect(within(dialog).getByRole('combobox').textContent).toBe('Admin');
    fireEvent.click(within(dialog).getByRole('button', { name: 'End validity' }));
    await screen.findByText('Invitation link ended.');
    expect(within(dialog).getByRole('combobox').textContent).toBe('Read-only member');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Copy link' }));
    await screen.findByText('Could not generate the invitation link. Try again later.');
    expect(copyText).not.toHaveBeenCalled();
  });
});

describe('member actions', () => {
  it('making a member read-only sends "viewer", then reloads members and spaces', async () => {
    const dialog = await openDialog(space('owner'));
    await within(dialog).findByText('Mia');
    const loads = api.listWorkspaceMembers.mock.calls.length;
    await chooseFromMenu('Mia', 'Read-only member');
    await waitFor(() => expect(refresh).toHaveBeenCalledWith('ws-1'));
    expect(api.updateMemberRole).toHaveBeenCalledWith('ws-1', 'u-member', 'viewer');
    expect(api.listWorkspaceMembers).toHaveBeenCalledTimes(loads + 1);
  });

  it.each([
    { name: 'a refusal', error: new ApiError('only the owner or an admin can manage this space', 403), text: 'only the owner or an admin can manage this space' },
    { name: 'a space deleted meanwhile', error: new ApiError('workspace not found', 404), text: 'workspace not found' },
    { name: 'a failure without text', error: new Error(''), text: 'The team action could not be completed. Try again later.' },
  ])('$name shows its text and leaves the dialog usable', async ({ error, text }) => {
    api.updateMemberRole.mockRejectedValueOnce(error);
    const dialog = await openDialog(space('owner'));
    await within(dialog).findByText('Mia');
    await chooseFromMenu('Mia', 'Admin');
    expect((await screen.findByRole('alert')).textContent).toContain(text);
    expect(refresh).not.toHaveBeenCalled();
    await chooseFromMenu('Mia', 'Read-only member');
    await waitFor(() => expect(api.updateMemberRole).toHaveBeenLastCalledWith('ws-1', 'u-member', 'viewer'));
    // Closing waits until the running action has finished.
    await waitFor(() => expect(refresh).toHaveBeenCalledWith('ws-1'));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Close dialog' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('confirmations', () => {
  it('removes a member and transfers ownership after confirming; cancelling sends nothing', async () => {
    api.removeMember.mockResolvedValue(undefined);
    api.transferOwnership.mockResolvedValue(undefined);
    const dialog = await openDialog(space('owner'));
    await within(dialog).findByText('Mia');
    await chooseFromMenu('Mia', 'Remove');
    let prompt = screen.getByRole('dialog', { name: 'Remove member' });
    expect(prompt.textContent).toContain('Remove Mia from the team. They must accept a new invitation to regain access.');
    fireEvent.click(within(prompt).getByRole('button', { name: 'Cancel' }));
    expect(api.removeMember).not.toHaveBeenCalled();
    await chooseFromMenu('Mia', 'Remove');
    prompt = screen.getByRole('dialog', { name: 'Remove member' });
    fireEvent.click(within(prompt).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Remove member' })).toBeNull());
    expect(api.removeMember).toHaveBeenCalledWith('ws-1', 'u-member');

    await chooseFromMenu('Adam', 'Transfer ownership');
    prompt = screen.getByRole('dialog', { name: 'Transfer ownership' });
    expect(prompt.textContent).toContain('Transfer Owner to Adam. Your role will become Admin.');
    fireEvent.click(within(prompt).getByRole('button', { name: 'Transfer' }));
    await waitFor(() => expect(api.transferOwnership).toHaveBeenCalledWith('ws-1', 'u-admin'));
    await waitFor(() => expect(refresh).toHaveBeenCalledTimes(2));
  });

  it('leaving closes the dialog and reloads the spaces without a choice; a refusal keeps the confirmation', async () => {
    api.leaveWorkspace.mockRejectedValueOnce(new ApiError('the owner must transfer ownership before leaving', 403));
    api.leaveWorkspace.mockResolvedValueOnce(undefined);
    const dialog = await openDialog(space('admin'));
    await within(dialog).findByText('Me');
    await chooseFromMenu('Me', 'Leave team');
    const prompt = screen.getByRole('dialog', { name: 'Leave Platform' });
    fireEvent.click(within(prompt).getByRole('button', { name: 'Leave' }));
    expect((await screen.findByRole('alert')).textContent).toContain('the owner must transfer ownership before leaving');
    fireEvent.click(within(prompt).getByRole('button', { name: 'Leave' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(refresh).toHaveBeenCalledWith();
  });
});

describe('space settings', () => {
  it('a failed save shows its text and keeps the edited value in the field', async () => {
    api.updateWorkspace.mockRejectedValueOnce(new Error(''));
    const dialog = await openDialog(space('owner'));
    fireEvent.click(within(dialog).getByRole('tab', { name: 'Space Settings' }));
    const name = within(dialog).getByLabelText('Team name');
    fireEvent.change(name, { target: { value: 'Renamed' } });
    fireEvent.blur(name);
    expect((await screen.findByRole('alert')).textContent).toContain('Could not save the team profile. Try again later.');
    expect(name).toHaveProperty('value', 'Renamed');
    expect(refresh).not.toHaveBeenCalled();
  });

  it('two blurs while a save runs give exactly one more save carrying both values', async () => {
    const first = deferred<CloudWorkspace>();
    api.updateWorkspace.mockImplementationOnce(() => first.promise);
    const dialog = await openDialog(space('owner'));
    fireEvent.click(within(dialog).getByRole('tab', { name: 'Space Settings' }));
    const name = within(dialog).getByLabelText('Team name');
    const description = within(dialog).getByLabelText('Description (optional)');
    fireEvent.change(name, { target: { value: 'Platform 2 ' } });
    fireEvent.blur(name);
    fireEvent.change(name, { target: { value: 'Platform 3' } });
    fireEvent.blur(name);
    fireEvent.change(description, { target: { value: '  Shared tools  ' } });
    fireEvent.blur(description);
    expect(api.updateWorkspace).toHaveBeenCalledTimes(1);
    await act(async () => first.resolve(space('owner')));
    await waitFor(() => expect(api.updateWorkspace).toHaveBeenCalledTimes(2));
    expect(api.updateWorkspace.mock.calls).toEqual([
      ['ws-1', { name: 'Platform 2', description: 'Tools' }],
      ['ws-1', { name: 'Platform 3', description: 'Shared tools' }],
    ]);
  });
});
