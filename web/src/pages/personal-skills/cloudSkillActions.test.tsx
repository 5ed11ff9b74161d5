import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const calls: string[] = [];
const host = vi.hoisted(() => ({ failDeployment: null as string | null }));
vi.mock('../../host/deploymentCommands', () => ({
  removeDeployment: async ({ deploymentId }: { deploymentId: string }) => {
    calls.push(`remove ${deploymentId}`);
    if (deploymentId === host.failDeployment) throw new Error('target busy');
    return null;
  },
}));
vi.mock('../../host/cloudCommands', () => ({
  clearLibrarySkillAttribution: async ({ librarySkillId }: { librarySkillId: string }) => {
    calls.push(`unlink ${librarySkillId}`);
    return null;
  },
}));
vi.mock('../../cloud/installLink', () => ({
  createInstallLink: async (...args: unknown[]) => (calls.push(`link ${args.join(' ')}`), { ok: true }),
}));

const { useCloudSkillShare, useDeploymentCleanup } = await import('./cloudSkillActions');
import type { CloudSkillRecord } from './cloudSkillRecords';
import type { CloudSkillDeployments } from './deploymentsByCloudSkill';

const deployments = new Map<string, CloudSkillDeployments>([
  ['c1', { librarySkillId: 'lib-1', targets: [{ key: 'agent:codex', kind: 'agent', toolType: 'codex', name: 'Codex', deploymentIds: ['d1', 'd2'] }, { key: 'project:/p', kind: 'project', name: 'p', deploymentIds: ['d3'] }] }],
  ['c2', { librarySkillId: 'lib-2', targets: [] }],
]);

beforeEach(() => {
  calls.length = 0;
  host.failDeployment = null;
});

function cleanupHook() {
  const outcomes: unknown[] = [];
  const cleaned = vi.fn();
  const hook = renderHook(() => useDeploymentCleanup('u1', deployments, (o) => outcomes.push(o), cleaned));
  return { hook, outcomes, cleaned };
}

describe('clean-up after removing a cloud skill', () => {
  it('asks only when the local copy is installed somewhere, counting its deployments', () => {
    const { hook } = cleanupHook();
    expect(hook.result.current.requestAfterRemoval('c2', 'Empty')).toBe(false);
    expect(hook.result.current.requestAfterRemoval('missing', 'Gone')).toBe(false);
    expect(hook.result.current.pending).toBeNull();
    act(() => void hook.result.current.requestAfterRemoval('c1', 'Review'));
    expect(hook.result.current.pending).toEqual({ cloudSkillId: 'c1', name: 'Review', librarySkillId: 'lib-1', deploymentCount: 3 });
  });

  it.each([
    [false, ['unlink lib-1']],
    [true, ['remove d1', 'remove d2', 'remove d3', 'unlink lib-1']],
  ])('resolved with removal %s: %j', async (remove, expected) => {
    const { hook, outcomes, cleaned } = cleanupHook();
    act(() => void hook.result.current.requestAfterRemoval('c1', 'Review'));
    await act(() => hook.result.current.resolve(remove));
    expect(calls).toEqual(expected);
    expect(outcomes).toEqual([{ kind: 'success', name: 'Review' }]);
    expect(cleaned).toHaveBeenCalledTimes(1);
    expect(hook.result.current.pending).toBeNull();
  });

  it('keeps the question and the link when a deployment cannot be removed', async () => {
    host.failDeployment = 'd2';
    const { hook, outcomes, cleaned } = cleanupHook();
    act(() => void hook.result.current.requestAfterRemoval('c1', 'Review'));
    await act(() => hook.result.current.resolve(true));
    expect(calls).toEqual(['remove d1', 'remove d2']);
    expect(outcomes).toEqual([{ kind: 'error', error: new Error('target busy') }]);
    expect(cleaned).not.toHaveBeenCalled();
    expect(hook.result.current.pending?.cloudSkillId).toBe('c1');
  });
});

describe('sharing a cloud skill', () => {
  const record = (latest: boolean) =>
    ({ skill: { id: 's1', name: 'Review' }, latestVersion: latest ? { id: 'v1' } : null, installations: [] }) as unknown as CloudSkillRecord;

  it.each([
    ['w1', true, [{ ok: true }], ['link w1 s1 v1 Review']],
    ['w1', false, [{ kind: 'unavailable' }], []],
    [null, true, [{ kind: 'unavailable' }], []],
  ])('space %s, latest version %s', async (space, latest, expected, sent) => {
    const outcomes: unknown[] = [];
    const { result } = renderHook(() => useCloudSkillShare(space, (o) => outcomes.push(o)));
    await act(() => result.current.share(record(latest)));
    expect(outcomes).toEqual(expected);
    expect(calls).toEqual(sent);
  });
});
