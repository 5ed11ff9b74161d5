// The device page's catalogue of every space, from the stand-in.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { endSyncTest, syncWorld, until } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';
import { useSkillCatalog } from './useSkillCatalog';

let world: SyncWorld;

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  world = await syncWorld([
    { space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }, { 'SKILL.md': '# Notes 2' }] },
    { space: 1, slug: 'tools', versions: [{ 'SKILL.md': '# Tools' }] },
  ]);
});

afterEach(endSyncTest);

describe('useSkillCatalog', () => {
  it('gathers the skills, latest versions and installations of every space', async () => {
    const { result } = renderHook(() => useSkillCatalog(world.user.id, world.workspaces));
    await until(() => expect(result.current.reconciliationReady).toBe(true));
    const [notes, tools] = world.skills as [SyncWorld['skills'][0], SyncWorld['skills'][0]];
    expect(result.current.cloudSkills.map((skill) => skill.id).sort()).toEqual([notes.id, tools.id].sort());
    expect(result.current.latestVersionsByCloudSkillId.get(notes.id)?.id).toBe(notes.versions[1]?.id);
    expect(result.current.installationsByCloudSkillId.get(tools.id)).toEqual([]);
  });

  it('keeps the spaces that answered when one fails, without being ready, and names the failed one', async () => {
    const team = world.workspaces[1]?.id;
    await standinControl().fault({ method: 'GET', path: `/v1/workspaces/${team}/skill-catalog`, bearer: world.user.session.accessToken, status: 500 });
    const { result } = renderHook(() => useSkillCatalog(world.user.id, world.workspaces));
    await until(() => expect(result.current.cloudSkills).toHaveLength(1));
    expect(result.current.reconciliationReady).toBe(false);
    expect([...result.current.failedWorkspaces.keys()]).toEqual([team]);
    await act(() => result.current.refresh());
    expect(result.current).toMatchObject({ reconciliationReady: true, cloudSkills: [expect.anything(), expect.anything()] });
    expect(result.current.failedWorkspaces.size).toBe(0);
  });

  it('changes one skill or adds it, and only in the current scope', async () => {
    const { result, rerender } = renderHook(({ owner }) => useSkillCatalog(owner, world.workspaces), { initialProps: { owner: world.user.id as string | null } });
    await until(() => expect(result.current.reconciliationReady).toBe(true));
    const notes = result.current.cloudSkills.find((skill) => skill.slug === 'notes')!;
    act(() => result.current.updateCloudSkillIcon(notes.id, 'template:icon-07'));
    act(() => result.current.upsertCloudSkill({ ...notes, id: 'new-skill', slug: 'new' }));
    act(() => result.current.upsertCloudSkill({ ...notes, name: 'Renamed', icon: 'template:icon-07' }));
    expect(result.current.cloudSkills.map((skill) => [skill.slug, skill.name, skill.icon])).toEqual(
      expect.arrayContaining([
        ['notes', 'Renamed', 'template:icon-07'],
        ['new', 'notes', notes.icon],
      ]),
    );
    expect(result.current.cloudSkills).toHaveLength(3);

    const update = result.current.upsertCloudSkill;
    rerender({ owner: null });
    act(() => update({ ...notes, id: 'late' }));
    expect(result.current.cloudSkills).toEqual([]);
  });
});
