import { describe, expect, it } from 'vitest';

import { deriveSkillSlug, freeSlug } from './skillSlug';

const seed = '0123abcd9999';

describe('deriveSkillSlug', () => {
  it.each([
    ['My Skill', 'my-skill-0123abcd'],
    ['Café Crème', 'cafe-cre-me-0123abcd'],
    ['..Hello..World..', 'hello..world-0123abcd'],
    ['con.txt', 'con-txt-0123abcd'],
    ['LPT9.notes', 'lpt9-notes-0123abcd'],
    ['console.log', 'console.log-0123abcd'],
    ['com10.x', 'com10.x-0123abcd'],
    ['中文技能', 'skill-0123abcd'],
    ['PDF 解析 v2.0', 'pdf-v2.0-0123abcd'],
    ['ＡＢＣ　Ｄｅｆ', 'abc-def-0123abcd'],
    ['__init__ -', '__init__-0123abcd'],
    ['', 'skill-0123abcd'],
  ])('%j gives %j', (name, slug) => {
    expect(deriveSkillSlug(name, seed)).toBe(slug);
  });
});

describe('freeSlug', () => {
  it.each([
    ['my-skill', [], 'my-skill'],
    ['my-skill', ['my-skill'], 'my-skill-0123abcd'],
    ['my-skill', ['my-skill', 'my-skill-0123abcd'], 'my-skill-0123abcd-2'],
    ['my-skill', ['my-skill', 'my-skill-0123abcd', 'my-skill-0123abcd-2', 'my-skill-0123abcd-3'], 'my-skill-0123abcd-4'],
    // A derived slug already carries the tag.
    ['notes-0123abcd', ['notes-0123abcd'], 'notes-0123abcd-2'],
  ])('%j among %j gives %j', (candidate, taken, expected) => {
    expect(freeSlug(candidate, seed, new Set(taken))).toBe(expected);
  });

  it('tags with "new" when there is no seed', () => {
    expect(freeSlug('a', '', new Set(['a']))).toBe('a-new');
  });
});
