import { readFileSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import {
  findSkillTag,
  primaryTagOf,
  secondaryTagsOf,
  skillTagName,
  skillTags,
  validateTagSelection,
} from './skillTags';

const repoRoot = path.join(process.cwd(), '..');

interface SelectionCase {
  name: string;
  tags: string[];
  rule: string | null;
  slug?: string;
}

const sharedCases = JSON.parse(
  readFileSync(path.join(repoRoot, 'tests/fixtures/records/tag_selection_cases.json'), 'utf8'),
).cases as SelectionCase[];

// The interface's wording of each rule.
function webText(c: SelectionCase): string | null {
  switch (c.rule) {
    case null:
      return null;
    case 'duplicate':
      return `标签重复: ${c.slug}`;
    case 'unknown':
      return `未知标签: ${c.slug}`;
    case 'primaries':
      return '一级标签最多选择 1 个';
    case 'secondaries':
      return '二级标签最多选择 3 个';
    case 'orphan':
      return '选择二级标签前必须先选择其一级分类';
    case 'foreign':
      return '二级标签必须属于所选一级分类';
    default:
      throw new Error(`unknown rule ${c.rule}`);
  }
}

// The native vocabulary's groups, read from its source: primary slug, then its secondaries.
function nativeGroups(): string[][] {
  const source = readFileSync(path.join(repoRoot, 'backend/records/tag_vocabulary.cpp'), 'utf8');
  const table = source.slice(source.indexOf('kTagGroups'), source.indexOf('}};'));
  return [...table.matchAll(/\{"([^"]+)",\s*\{([^}]*)\}\}/g)].map((group) => [
    group[1] as string,
    ...[...(group[2] as string).matchAll(/"([^"]+)"/g)].map((slug) => slug[1] as string),
  ]);
}

describe('tag vocabulary', () => {
  it('holds the same slugs, parents and order as the native vocabulary', () => {
    const groups = nativeGroups();
    expect(groups).toHaveLength(12);
    const native = groups.flatMap(([primary, ...secondaries]) => [
      { slug: primary, parentSlug: null, level: 1 },
      ...secondaries.map((slug) => ({ slug, parentSlug: primary, level: 2 })),
    ]);
    expect(skillTags.map(({ slug, parentSlug, level }) => ({ slug, parentSlug, level }))).toEqual(native);
    expect(skillTags.map((tag) => tag.sortOrder)).toEqual(native.map((_, index) => index));
  });

  it('names tags per language, English for Japanese and Korean, the slug when unknown', () => {
    const cases: [string, Parameters<typeof skillTagName>[1], string][] = [
      ['data-analysis', 'zh-CN', '数据分析'],
      ['data-analysis', 'en-US', 'Data Analysis'],
      ['data-analysis', 'ja-JP', 'Data Analysis'],
      ['it-ops-security', 'ko-KR', 'IT Ops & Security'],
      ['foo', 'zh-CN', 'foo'],
    ];
    for (const [slug, locale, want] of cases) expect(skillTagName(slug, locale), `${slug} ${locale}`).toBe(want);
  });

  it('lists the secondaries of a primary only, and finds the first primary of a list', () => {
    expect(secondaryTagsOf('education').map((tag) => tag.slug)).toEqual([
      'learning-tutor', 'language-learning', 'course-design', 'question-generation',
      'exam-prep', 'homework-grading', 'teaching-assistant', 'knowledge-explanation',
    ]);
    expect(secondaryTagsOf('exam-prep')).toEqual([]);
    expect(secondaryTagsOf('foo')).toEqual([]);
    expect(primaryTagOf(['bug-fix', 'foo', 'development', 'ai-agent'])).toBe('development');
    expect(primaryTagOf(['bug-fix'])).toBeUndefined();
    expect(findSkillTag('devops')?.parentSlug).toBe('it-ops-security');
  });
});

describe('validateTagSelection', () => {
  for (const c of sharedCases) {
    it(c.name, () => {
      expect(validateTagSelection(c.tags)).toBe(webText(c));
    });
  }
});
