// When the space list is polled: every 30 s and on focus, never within 5 s of the last poll
// (or of the start), never while one is waiting; a failed poll changes nothing.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { useWorkspaceStore } from '../stores/useWorkspaceStore';
import type { CloudWorkspace } from './records';

const listWorkspaces = vi.fn<() => Promise<CloudWorkspace[]>>();
vi.mock('./workspaceEndpoints', () => ({ listWorkspaces: () => listWorkspaces() }));

const { useWorkspacePolling } = await import('./useWorkspaces');

const space = (id: string, workspaceType: CloudWorkspace['workspaceType'] = 'team') => ({ id, workspaceType, name: id }) as CloudWorkspace;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const focus = () => act(() => void window.dispatchEvent(new Event('focus')));

function answers() {
  const pending: Array<{ resolve: (list: CloudWorkspace[]) => void; reject: (error: unknown) => void }> = [];
  listWorkspaces.mockImplementation(() => new Promise((resolve, reject) => pending.push({ resolve, reject })));
  return pending;
}

beforeEach(() => {
  vi.useFakeTimers();
  useWorkspaceStore.setState({ ownerUserId: 'u1', workspaces: [], loading: false, error: null, currentTeamWorkspaceId: null });
});

afterEach(() => {
  vi.useRealTimers();
  listWorkspaces.mockReset();
});

describe('useWorkspacePolling', () => {
  it('keeps 5 s between polls whatever triggers them, and never runs two at once', async () => {
    const pending = answers();
    const { unmount } = renderHook(() => useWorkspacePolling('u1'));
    await advance(2000);
    focus();
    expect(listWorkspaces).toHaveBeenCalledTimes(0);
    await advance(4000);
    focus();
    expect(listWorkspaces).toHaveBeenCalledTimes(1);
    // One second later the second focus is too early.
    await advance(1000);
    focus();
    expect(listWorkspaces).toHaveBeenCalledTimes(1);
    // The interval fires at 30 s while the first poll still waits: skipped.
    await advance(23_000);
    expect(listWorkspaces).toHaveBeenCalledTimes(1);
    focus();
    expect(listWorkspaces).toHaveBeenCalledTimes(1);

    await act(async () => pending[0]?.resolve([space('t1')]));
    expect(useWorkspaceStore.getState().workspaces.map((w) => w.id)).toEqual(['t1']);
    expect(useWorkspaceStore.getState().currentTeamWorkspaceId).toBe('t1');
    // The next tick of the interval (60 s) polls again.
    await advance(30_000);
    expect(listWorkspaces).toHaveBeenCalledTimes(2);
    unmount();
    await advance(60_000);
    focus();
    expect(listWorkspaces).toHaveBeenCalledTimes(2);
  });

  it('a failed poll leaves the list, the loading mark and the error alone', async () => {
    const pending = answers();
    useWorkspaceStore.setState({ workspaces: [space('t1')] as never, currentTeamWorkspaceId: 't1' });
    renderHook(() => useWorkspacePolling('u1'));
    await advance(30_000);
    expect(listWorkspaces).toHaveBeenCalledTimes(1);
    await act(async () => pending[0]?.reject(new TypeError('Load failed')));
    const state = useWorkspaceStore.getState();
    expect([state.workspaces.map((w) => w.id), state.loading, state.error]).toEqual([['t1'], false, null]);
    // The failure ended the poll: the next one is not blocked.
    await advance(30_000);
    expect(listWorkspaces).toHaveBeenCalledTimes(2);
  });

  it('polls nothing while nobody is signed in', async () => {
    answers();
    renderHook(() => useWorkspacePolling(null));
    await advance(65_000);
    focus();
    expect(listWorkspaces).not.toHaveBeenCalled();
  });
});
