import { describe, expect, it } from 'vitest';

import type { CloudSkillRecord } from '../personal-skills/cloudSkillRecords';
import { filterByTag, hasOutdatedInstallation, tagFilterOptions, uncategorizedValue } from './teamSkillRules';

function record(id: string, tags: string[], latest: string | null = null, installed: Array<[string, string]> = []): CloudSkillRecord {
  return {
    skill: { id, name: id, tags } as unknown as CloudSkillRecord['skill'],
    latestVersion: latest === null ? null : ({ id: latest } as CloudSkillRecord['latestVersion']),
    installations: installed.map(([status, installedVersionId]) => ({ status, installedVersionId }) as CloudSkillRecord['installations'][number]),
  };
}

const labels = { all: 'All', uncategorized: 'Uncategorized' };
const records = [
  record('dev', ['development', 'devops']),
  // Only a secondary tag of "AI Agent": neither uncategorized nor under "AI Agent".
  record('secondary', ['tool-calling']),
  record('plain', []),
  record('agent', ['tool-calling', 'ai-agent']),
];

describe('team page tag filter', () => {
  it('offers All, the primaries that records name, in vocabulary order, and Uncategorized', () => {
    expect(tagFilterOptions(records, labels, 'en-US')).toEqual([
      { value: '__all__', label: 'All' },
      { value: 'ai-agent', label: 'AI Agent' },
      { value: 'development', label: 'Development' },
      { value: '__uncategorized__', label: 'Uncategorized' },
    ]);
    expect(tagFilterOptions([records[0] as CloudSkillRecord], labels, 'zh-CN').map((o) => o.label)).toEqual(['All', '开发编程']);
  });

  it.each([
    [null, ['dev', 'secondary', 'plain', 'agent']],
    ['ai-agent', ['agent']],
    ['development', ['dev']],
    [uncategorizedValue, ['plain']],
  ])('filter %s keeps %j', (filter, ids) => {
    expect(filterByTag(records, filter).map((r) => r.skill.id)).toEqual(ids);
  });
});

describe('update badge', () => {
  it.each([
    ['no latest version', record('a', [], null, [['installed', 'v1']]), false],
    ['installed at the latest', record('a', [], 'v2', [['installed', 'v2']]), false],
    ['installed at an older version', record('a', [], 'v2', [['installed', 'v2'], ['installed', 'v1']]), true],
    ['an older version no longer installed', record('a', [], 'v2', [['uninstalled', 'v1']]), false],
  ])('%s', (_case, item, outdated) => {
    expect(hasOutdatedInstallation(item)).toBe(outdated);
  });
});
