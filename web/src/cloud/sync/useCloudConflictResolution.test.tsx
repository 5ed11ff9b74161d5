// Finding and resolving a device skill's pending cloud conflict on the stand-in.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { syncWorld } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { requestsTo, standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';
import { useAuthStore } from '../useAuthStore';
import { useCloudConflictResolution } from './useCloudConflictResolution';
import type { ConflictOutcome, ConflictRecord } from './useCloudConflictResolution';

let world: SyncWorld;
let conflictId = '';
const refresh = vi.fn();
const keepLocalFallback = vi.fn();
const keepRemoteResolved = vi.fn();
let outcomes: ConflictOutcome[] = [];
const record = (cloudSkillId: string | null): ConflictRecord => ({ skill: { name: 'Notes' }, library: { cloudSkillId } });

function render() {
  return renderHook(() => useCloudConflictResolution(refresh, keepLocalFallback, keepRemoteResolved, (o) => outcomes.push(o)));
}

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  world = await syncWorld([{ space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }] }], 0);
  const skillId = world.skills[0]!.id;
  const { conflicts } = await standinControl().seed({
    conflicts: [
      { skillId, userId: world.user.id, status: 'resolved' },
      { skillId: 'other', userId: world.user.id },
      { skillId, userId: world.user.id },
    ],
  });
  conflictId = conflicts[2]!.id;
  outcomes = [];
  for (const callback of [refresh, keepLocalFallback, keepRemoteResolved]) callback.mockReset();
});

afterEach(() => useAuthStore.getState().setSession(null));

const resolutions = async () =>
  (await requestsTo(world.user.session.accessToken, `/v1/conflicts/${conflictId}/resolve`, 'POST')).map((entry) => entry.body);

describe('useCloudConflictResolution', () => {
  it('keeps the local content: resolves the pending conflict of the skill and reloads', async () => {
    const { result } = render();
    await act(() => result.current.open(record(world.skills[0]!.id)));
    expect(result.current.conflict).toEqual({ id: conflictId, status: 'pending', skillId: world.skills[0]!.id });
    await act(() => result.current.keepLocal());
    expect(await resolutions()).toEqual([{ resolution: 'keep_local' }]);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(keepLocalFallback).not.toHaveBeenCalled();
    expect(outcomes).toEqual([{ kind: 'keep_local', name: 'Notes' }]);
    expect(result.current.pendingRecord).toBeNull();
  });

  it('takes the cloud content: resolves, then hands the record to the page', async () => {
    const { result } = render();
    const target = record(world.skills[0]!.id);
    await act(() => result.current.open(target));
    await act(() => result.current.keepRemote());
    expect(await resolutions()).toEqual([{ resolution: 'keep_remote' }]);
    expect(keepRemoteResolved).toHaveBeenCalledWith(target);
    expect(outcomes).toEqual([{ kind: 'keep_remote', name: 'Notes' }]);
  });

  it('without a pending conflict, keeping the local content goes to the page fallback', async () => {
    const { result } = render();
    const unlinked = record(null);
    await act(() => result.current.open(unlinked));
    expect(result.current.conflict).toBeNull();
    await act(() => result.current.keepLocal());
    expect(keepLocalFallback).toHaveBeenCalledWith(unlinked);
    expect(await resolutions()).toEqual([]);
  });

  it('reports a failed resolution and keeps the record', async () => {
    await standinControl().fault({ method: 'POST', path: `/v1/conflicts/${conflictId}/resolve`, bearer: world.user.session.accessToken, status: 500 });
    const { result } = render();
    await act(() => result.current.open(record(world.skills[0]!.id)));
    await act(() => result.current.keepRemote());
    expect(outcomes).toEqual([{ kind: 'error', name: 'Notes', error: expect.anything() }]);
    expect(keepRemoteResolved).not.toHaveBeenCalled();
    expect(result.current.pendingRecord).not.toBeNull();
  });

  it('finds no conflict when the list cannot be read', async () => {
    await standinControl().fault({ method: 'GET', path: '/v1/conflicts', bearer: world.user.session.accessToken, status: 503 });
    const { result } = render();
    await act(() => result.current.open(record(world.skills[0]!.id)));
    expect(result.current).toMatchObject({ conflict: null, busy: false });
  });
});
