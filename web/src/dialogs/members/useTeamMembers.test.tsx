import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/workspaceEndpoints', () => ({
  listWorkspaceMembers: vi.fn(),
  updateMemberRole: vi.fn(),
  removeMember: vi.fn(),
  transferOwnership: vi.fn(),
  leaveWorkspace: vi.fn(),
}));

import type { CloudWorkspace, WorkspaceMember } from '../../cloud/records';
import * as endpoints from '../../cloud/workspaceEndpoints';
import { useTeamMembers } from './useTeamMembers';

const api = vi.mocked(endpoints);
const space = (id: string): CloudWorkspace => ({ id, workspaceType: 'team', name: id, role: 'owner', memberCount: 1, updatedAt: '', description: null, avatarUrl: null });
const member = (userId: string): WorkspaceMember => ({ userId, username: userId, email: null, githubLogin: null, avatarUrl: null, role: 'member', joinedAt: '' });

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

beforeEach(() => {
  vi.clearAllMocks();
});

describe('useTeamMembers', () => {
  it('lets only the newest member list land, and a new space starts from nothing', async () => {
    const slow = deferred<WorkspaceMember[]>();
    api.listWorkspaceMembers.mockImplementation(async (id) => (id === 'a' ? slow.promise : [member('b-1')]));
    const onError = vi.fn();
    const { result, rerender } = renderHook(({ team }) => useTeamMembers(team, async () => undefined, onError), {
      initialProps: { team: space('a') },
    });
    act(() => result.current.setPendingLeave(true));
    rerender({ team: space('b') });
    await waitFor(() => expect(result.current.members.map((m) => m.userId)).toEqual(['b-1']));
    expect(result.current.pendingLeave).toBe(false);
    await act(async () => slow.resolve([member('a-1')]));
    expect(result.current.members.map((m) => m.userId)).toEqual(['b-1']);
    expect(result.current.membersLoading).toBe(false);
  });

  it('runs one member action at a time and marks the member it works on', async () => {
    api.listWorkspaceMembers.mockResolvedValue([member('m1'), member('m2')]);
    const change = deferred<void>();
    api.updateMemberRole.mockReturnValueOnce(change.promise);
    const refresh = vi.fn(async () => undefined);
    const { result } = renderHook(() => useTeamMembers(space('a'), refresh, vi.fn()));
    let first: Promise<boolean> | undefined;
    let second: Promise<boolean> | undefined;
    act(() => {
      first = result.current.changeRole(member('m1'), 'viewer');
      second = result.current.removeMember(member('m2'));
    });
    expect(result.current.memberActionBusy).toBe('m1');
    await expect(second).resolves.toBe(false);
    expect(api.removeMember).not.toHaveBeenCalled();
    await act(async () => change.resolve());
    await expect(first).resolves.toBe(true);
    expect(result.current.memberActionBusy).toBeNull();
    expect(refresh).toHaveBeenCalledWith('a');
  });

  it('reports a failed reload after a successful action but counts the action as done', async () => {
    api.listWorkspaceMembers.mockResolvedValue([member('m1')]);
    api.updateMemberRole.mockResolvedValue(undefined);
    const failure = new Error('offline');
    const onError = vi.fn();
    const { result } = renderHook(() => useTeamMembers(space('a'), async () => Promise.reject(failure), onError));
    let done: boolean | undefined;
    await act(async () => {
      done = await result.current.changeRole(member('m1'), 'admin');
    });
    expect(done).toBe(true);
    expect(onError).toHaveBeenCalledWith(failure);
  });
});
