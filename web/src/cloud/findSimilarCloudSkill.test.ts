import { beforeEach, describe, expect, it, vi } from 'vitest';

import { skillFolder } from '../../test-fixtures/cloud/skillFolder';
import { readSkillFile } from '../host/skillFileCommands';
import { findSimilarCloudSkill } from './findSimilarCloudSkill';
import type { CatalogEntry, CloudSkill, CloudSkillVersion } from './records';

vi.mock('../host/skillFileCommands', () => ({ readSkillFile: vi.fn() }));

const local = skillFolder('/skills/pdf', { 'SKILL.md': '---\nslug: pdf-tools\n---\n# PDF' });
const unslugged = skillFolder('/skills/plain', { 'SKILL.md': '# Plain' });

function entry(id: string, workspaceId: string, fields: Partial<CloudSkill> = {}, contentHash = 'f'.repeat(64)): CatalogEntry {
  const skill = { id, workspaceId, name: `Skill ${id}`, slug: `slug-${id}`, tags: [], ...fields } as CloudSkill;
  return { skill, latestVersion: { id: `${id}-v`, contentHash } as CloudSkillVersion, installations: [] };
}

beforeEach(() => {
  vi.mocked(readSkillFile).mockReset().mockImplementation(async (root, path) => (root === local.root ? local.read(root, path) : unslugged.read(root, path)));
});

const cases: Array<{ name: string; catalogue: CatalogEntry[]; folder?: typeof local; localName?: string; expected: [string, string] | null }> = [
  {
    name: 'the same content comes before the same slug and the same name',
    catalogue: [entry('byName', 'w', { name: 'PDF Tools' }), entry('bySlug', 'w', { slug: 'pdf-tools' }), entry('byContent', 'w', {}, local.manifest.contentHash)],
    expected: ['byContent', 'exact_content'],
  },
  {
    name: 'the front-matter slug comes before the name',
    catalogue: [entry('byName', 'w', { name: 'PDF Tools' }), entry('bySlug', 'w', { slug: 'pdf-tools' })],
    expected: ['bySlug', 'same_slug'],
  },
  {
    name: 'names compare after NFKC, trimming and lower case',
    catalogue: [entry('byName', 'w', { name: '  ＰＤＦ tools ' })],
    expected: ['byName', 'same_name'],
  },
  {
    name: 'a skill of another space never matches',
    catalogue: [entry('other', 'elsewhere', { slug: 'pdf-tools', name: 'PDF Tools' }, local.manifest.contentHash)],
    expected: null,
  },
  {
    name: 'a derived slug is never compared',
    folder: unslugged,
    localName: 'Plain',
    catalogue: [entry('derived', 'w', { slug: 'plain' })],
    expected: null,
  },
];

describe('findSimilarCloudSkill', () => {
  for (const c of cases) {
    it(c.name, async () => {
      const folder = c.folder ?? local;
      const match = await findSimilarCloudSkill(c.localName ?? 'PDF Tools', 'w', folder.root, folder.manifest, c.catalogue);
      expect(match === null ? null : [match.catalogItem.skill.id, match.reason]).toEqual(c.expected);
    });
  }

  it('reads no SKILL.md when the content already matches, and survives an unreadable one', async () => {
    await findSimilarCloudSkill('x', 'w', local.root, local.manifest, [entry('c', 'w', {}, local.manifest.contentHash)]);
    expect(readSkillFile).not.toHaveBeenCalled();
    vi.mocked(readSkillFile).mockRejectedValue('无法读取技能文件');
    expect(await findSimilarCloudSkill('Skill n', 'w', local.root, local.manifest, [entry('n', 'w')])).toMatchObject({ reason: 'same_name' });
  });
});
