// Removing one installed target of a space's cloud skill: every deployment reaching it goes, in
// turn, then one rescan; a failure stops and is reported; a skill without local copy does nothing.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/deploymentCommands', () => ({ removeDeployment: vi.fn() }));

import { removeDeployment } from '../../host/deploymentCommands';
import type { CloudSkillDeployments } from './deploymentsByCloudSkill';
import { removingKeyOf, type TargetRemovalOutcome, useTargetRemoval } from './useTargetRemoval';

const remove = vi.mocked(removeDeployment);
const codex = { key: 'agent:codex', kind: 'agent' as const, toolType: 'codex', name: 'Codex', deploymentIds: ['d1', 'd2'] };
const deployments = new Map<string, CloudSkillDeployments>([['c1', { librarySkillId: 'lib-1', targets: [codex] }]]);
const rescan = vi.fn(async () => undefined);
const outcomes: TargetRemovalOutcome[] = [];

beforeEach(() => {
  remove.mockReset();
  rescan.mockClear();
  outcomes.length = 0;
});

describe('removing an installed target', () => {
  it('removes both deployments of a tool installed twice, then rescans once', async () => {
    const { result } = renderHook(() => useTargetRemoval(deployments, rescan, (o) => outcomes.push(o)));
    await act(() => result.current.remove('c1', codex));
    expect(remove.mock.calls).toEqual([[{ librarySkillId: 'lib-1', deploymentId: 'd1' }], [{ librarySkillId: 'lib-1', deploymentId: 'd2' }]]);
    expect(rescan).toHaveBeenCalledOnce();
    expect(outcomes).toEqual([{ kind: 'success', name: 'Codex' }]);
    expect(result.current.removingKey).toBeNull();
  });

  it('stops at a failure and reports it without a rescan', async () => {
    remove.mockRejectedValueOnce('部署记录不存在');
    const { result } = renderHook(() => useTargetRemoval(deployments, rescan, (o) => outcomes.push(o)));
    await act(() => result.current.remove('c1', codex));
    expect(remove).toHaveBeenCalledOnce();
    expect(rescan).not.toHaveBeenCalled();
    expect(outcomes).toEqual([{ kind: 'error', error: '部署记录不存在' }]);
  });

  it('does nothing for a skill with no local copy', async () => {
    const { result } = renderHook(() => useTargetRemoval(deployments, rescan, (o) => outcomes.push(o)));
    await act(() => result.current.remove('c2', codex));
    expect(remove).not.toHaveBeenCalled();
    expect(outcomes).toEqual([]);
  });

  it.each([
    { key: 'c1:agent:codex', skill: 'c1', want: 'agent:codex' },
    { key: 'c10:agent:codex', skill: 'c1', want: null },
    { key: null, skill: 'c1', want: null },
  ])('the removing key $key belongs to card $skill as $want', ({ key, skill, want }) => {
    expect(removingKeyOf(key, skill)).toBe(want);
  });
});
