// The add dialog's tabs and items: the personal space first, only active skills, newest first,
// and marked once a skill on this device is linked to them.
import { describe, expect, it } from 'vitest';

import type { CloudSkill, CloudSkillVersion } from '../../cloud/records';
import { activeTabId, addSkillItems, addSkillTabs } from './addSkillItems';

const skill = (id: string, workspaceId: string, updatedAt: string, lifecycleStatus = 'active') =>
  ({ id, workspaceId, updatedAt, lifecycleStatus, name: id }) as CloudSkill;

describe('add skill tabs', () => {
  const tabs = addSkillTabs(
    [
      { id: 't1', name: 'Design', workspaceType: 'team' },
      { id: 'p', name: 'me', workspaceType: 'personal' },
      { id: 'c1', name: 'Circle', workspaceType: 'creator' },
    ],
    'Personal Space',
  );

  it('puts the personal space first under its own label and the others by name', () => {
    expect(tabs).toEqual([{ id: 'p', label: 'Personal Space' }, { id: 't1', label: 'Design' }, { id: 'c1', label: 'Circle' }]);
  });

  it.each([
    { chosen: 't1', want: 't1' },
    { chosen: 'gone', want: 'p' },
    { chosen: null, want: 'p' },
  ])('active tab for $chosen is $want', ({ chosen, want }) => {
    expect(activeTabId(tabs, chosen)).toBe(want);
  });

  it('has no active tab without spaces', () => {
    expect(activeTabId([], 'p')).toBeNull();
  });
});

describe('add skill items', () => {
  const version = { id: 'v-b' } as CloudSkillVersion;
  const catalog = {
    cloudSkills: [
      skill('a', 'p', '2024-01-01T00:00:00Z'),
      skill('b', 'p', '2024-03-01T00:00:00Z'),
      skill('old', 'p', '2024-05-01T00:00:00Z', 'deprecated'),
      skill('other', 't1', '2024-04-01T00:00:00Z'),
      skill('c', 'p', 'not a time'),
    ],
    latestVersionsByCloudSkillId: new Map([['b', version]]),
    installationsByCloudSkillId: new Map(),
  };

  it('lists the active skills of the active space, newest first, with their versions and linked marks', () => {
    const items = addSkillItems(catalog, 'p', new Set(['a']));
    expect(items.map((i) => [i.skill.id, i.latestVersion?.id ?? null, i.installed, i.workspaceId])).toEqual([
      ['b', 'v-b', false, 'p'],
      ['a', null, true, 'p'],
      ['c', null, false, 'p'],
    ]);
  });

  it('lists nothing without an active space', () => {
    expect(addSkillItems(catalog, null, new Set())).toEqual([]);
  });
});
