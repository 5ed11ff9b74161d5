// When sync cycles run, against the stand-in with the native side stubbed: on focus at most every
// 5 minutes, every 15 minutes while visible, one at a time; and what a cycle does.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { controlledVisibility, passTime, renderSyncProvider, syncWorld, until } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { resetNativeStubs } from '../../../test-fixtures/cloud/nativeCloudStubs';
import { eventually, requestsTo, standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import { reconcileLibraryCloudClaims, refreshLibraryIdentityIndex } from '../../host/cloudCommands';
import { listLibrarySkills } from '../../host/libraryCommands';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { enqueueCleanup, installationCleanupKey, readCleanupQueue } from '../installationCleanup';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';
import { useAuthStore } from '../useAuthStore';
import { useSyncIndex } from './useSyncIndex';

vi.mock('../../host/cloudCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));
vi.mock('../../host/libraryCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));

const minute = 60_000;
let world: SyncWorld;
const indexPath = (space = 0) => `/v1/workspaces/${world.workspaces[space]?.id}/skills/sync-index`;
const indexRequests = async (space = 0) => (await requestsTo(world.user.session.accessToken, indexPath(space))).length;
// Lets background requests and their effects finish (the event loop stays real).
const settle = () => passTime(150);
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  world = await syncWorld([{ space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }] }]);
  useLibraryStore.setState({ libraryViews: [] });
  resetNativeStubs();
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
});

afterEach(() => {
  vi.useRealTimers();
  useAuthStore.getState().setSession(null);
});

async function startedProvider() {
  const visibility = controlledVisibility();
  const rendered = renderSyncProvider();
  await eventually(async () => (await indexRequests()) === 1);
  await until(() => expect(reconcileLibraryCloudClaims).toHaveBeenCalledTimes(1));
  return { ...visibility, ...rendered };
}

describe('sync cycles', () => {
  it('run on a focus only when 5 minutes have passed since the last one', async () => {
    const window = await startedProvider();
    await advance(4 * minute);
    window.focus();
    await settle();
    expect(await indexRequests()).toBe(1);

    await advance(2 * minute);
    window.focus();
    await eventually(async () => (await indexRequests()) === 2);
    window.focus();
    await settle();
    expect(await indexRequests()).toBe(2);

    await advance(5 * minute);
    window.show();
    await eventually(async () => (await indexRequests()) === 3);
  });

  it('reload the index and the library, refresh the identity index and reconcile again', async () => {
    await startedProvider();
    const identityCallsAtStart = vi.mocked(refreshLibraryIdentityIndex).mock.calls.length;
    await advance(15 * minute);
    await eventually(async () => (await indexRequests()) === 2);
    await until(() => expect(reconcileLibraryCloudClaims).toHaveBeenCalledTimes(2));
    expect(listLibrarySkills).toHaveBeenLastCalledWith(true, world.user.id);
    expect(vi.mocked(refreshLibraryIdentityIndex).mock.calls.slice(identityCallsAtStart)).toEqual([[world.user.id]]);
  });

  it('skip the 15-minute tick while the window is hidden, and run when it shows again', async () => {
    const window = await startedProvider();
    window.hide();
    await advance(15 * minute);
    window.focus();
    await settle();
    expect(await indexRequests()).toBe(1);
    window.show();
    await eventually(async () => (await indexRequests()) === 2);
  });

  it('run one at a time: triggers while a slow cycle runs are dropped', async () => {
    const window = await startedProvider();
    await standinControl().fault({ method: 'GET', path: indexPath(), bearer: world.user.session.accessToken, delayMs: 600 });
    await advance(15 * minute);
    await eventually(async () => (await indexRequests()) === 2);
    await advance(6 * minute);
    window.focus();
    await advance(15 * minute - 6 * minute);
    await passTime(900);
    expect(await indexRequests()).toBe(2);
    expect(listLibrarySkills).toHaveBeenCalledTimes(1);
    expect(reconcileLibraryCloudClaims).toHaveBeenCalledTimes(2);
  });

  it('stop at the next step when the user signs out during one: no library reload, no identity index, no queued report', async () => {
    await startedProvider();
    const queued = { workspaceId: world.workspaces[0]!.id, skillId: world.skills[0]!.id, deviceId: 'd', instanceId: 'i', localPath: `/h/${world.user.id}` };
    enqueueCleanup(queued);
    const identityCallsAtStart = vi.mocked(refreshLibraryIdentityIndex).mock.calls.length;
    await standinControl().fault({ method: 'GET', path: indexPath(), bearer: world.user.session.accessToken, delayMs: 400 });
    await advance(15 * minute);
    await eventually(async () => (await indexRequests()) === 2);
    act(() => useAuthStore.getState().setSession(null));
    await passTime(700);
    expect(listLibrarySkills).not.toHaveBeenCalled();
    expect(vi.mocked(refreshLibraryIdentityIndex).mock.calls.length).toBe(identityCallsAtStart);
    const reports = (await standinControl().requests()).filter((entry) => entry.path.endsWith('/installations/uninstall') && (entry.body as { localPath?: string } | null)?.localPath === queued.localPath);
    expect(reports).toEqual([]);
    expect(readCleanupQueue()).toEqual([{ ...queued, attempts: 0 }]);
    localStorage.removeItem(installationCleanupKey);
  });

  it('stop when the user signs out', async () => {
    await startedProvider();
    act(() => useAuthStore.getState().setSession(null));
    await advance(30 * minute);
    await settle();
    expect(await indexRequests()).toBe(1);
  });
});

describe('useSyncIndex', () => {
  it('drops the answer of a load that a newer one overtook', async () => {
    const stale = { skillId: 'gone', name: 'Gone', slug: 'gone', description: null, icon: null, tags: [], latestVersionId: 'v0', latestVersionNo: null, latestContentHash: 'h0', hasExecutable: false };
    await standinControl().fault({ method: 'GET', path: indexPath(0), bearer: world.user.session.accessToken, delayMs: 400, status: 200, body: [stale] });
    const personal = world.workspaces.slice(0, 1);
    const { result } = renderHook(() => useSyncIndex(world.user.id, personal));
    await act(() => result.current.refresh());
    expect(result.current.items.map((item) => item.skillId)).toEqual([world.skills[0]?.id]);
    await passTime(600);
    expect(await indexRequests(0)).toBe(2);
    expect(result.current.items.map((item) => [item.skillId, item.workspaceId])).toEqual([[world.skills[0]?.id, personal[0]?.id]]);
  });

  it('shows nothing of another scope while the new one loads', async () => {
    const [personal, team] = world.workspaces as unknown as [{ id: string }, { id: string }];
    const { result, rerender } = renderHook(({ spaces }) => useSyncIndex(world.user.id, spaces), { initialProps: { spaces: [personal] } });
    await until(() => expect(result.current.ready).toBe(true));
    expect(result.current.items).toHaveLength(1);
    await standinControl().fault({ method: 'GET', path: indexPath(1), bearer: world.user.session.accessToken, delayMs: 300 });
    rerender({ spaces: [personal, team] });
    expect(result.current).toMatchObject({ items: [], ready: false, scopeKey: [world.user.id, ...[personal.id, team.id].sort()].join('\u0000') });
    await until(() => expect(result.current.ready).toBe(true));
    expect(result.current.items).toHaveLength(1);
  });

  it('is empty and not ready while signed out or without spaces, and asks nothing', async () => {
    const { result, rerender } = renderHook(({ owner, spaces }) => useSyncIndex(owner, spaces), {
      initialProps: { owner: null as string | null, spaces: world.workspaces },
    });
    expect(result.current).toMatchObject({ scopeKey: 'signed-out', items: [], ready: false });
    rerender({ owner: world.user.id, spaces: [] });
    await settle();
    expect(result.current).toMatchObject({ scopeKey: world.user.id, items: [], ready: false });
    expect(await indexRequests()).toBe(0);
  });
});
