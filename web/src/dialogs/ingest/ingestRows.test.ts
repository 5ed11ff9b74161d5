// Library rows, the checks of a row, and "apply to all".
import { describe, expect, it } from 'vitest';

import { applyToAll, hasRowErrors, ingestRowFromLibrarySkill, rowErrors } from './ingestRows';
import type { IngestLibraryValues } from './ingestRows';

const skill = (overrides: Partial<IngestLibraryValues> = {}): IngestLibraryValues => ({
  id: 'L1',
  title: 'Notes',
  description: 'Keeps notes',
  version: 'v1.2.3',
  icon: 'Icon 03',
  iconBlobRef: 'blob:t3',
  iconSource: 'custom',
  tags: ['data-analysis'],
  ...overrides,
});

describe('ingestRowFromLibrarySkill', () => {
  it.each([
    ['custom icon', skill(), { authorIcon: null, iconTouched: true, icon: 'Icon 03', iconBlobRef: 'blob:t3', version: '1.2.3' }],
    ['author icon', skill({ iconSource: 'author', icon: 'logo.png', iconBlobRef: null }), { authorIcon: 'logo.png', iconTouched: false, icon: null, iconBlobRef: null, version: '1.2.3' }],
    ['system icon, version 2.0', skill({ iconSource: 'auto_system', version: '2.0' }), { authorIcon: null, iconTouched: false, icon: null, iconBlobRef: null, version: '1.0.0' }],
    ['no version', skill({ version: null, description: null }), { authorIcon: null, iconTouched: true, icon: 'Icon 03', iconBlobRef: 'blob:t3', version: '1.0.0' }],
  ])('%s', (_name, input, expected) => {
    const row = ingestRowFromLibrarySkill(input);
    expect({ authorIcon: row.authorIcon, iconTouched: row.iconTouched, icon: row.values.icon, iconBlobRef: row.values.iconBlobRef, version: row.values.version }).toEqual(expected);
    expect(row.values.displayDescription).toBe(input.description ?? '');
    expect(row.projectionVersion).toBe(input.version);
    expect(row.values.tags).not.toBe(input.tags);
  });
});

describe('rowErrors', () => {
  const base = ingestRowFromLibrarySkill(skill());
  const withValues = (values: Partial<typeof base.values>) => ({ ...base, values: { ...base.values, ...values } });
  it.each([
    ['valid', {}, {}],
    ['120 characters', { displayName: 'n'.repeat(120) }, {}],
    ['121 characters', { displayName: ` ${'n'.repeat(121)} ` }, { name: 'deviceSkills.ingestNameTooLong' }],
    ['blank name', { displayName: '   ' }, { name: 'deviceSkills.ingestNameRequired' }],
    ['2001 description', { displayDescription: 'd'.repeat(2001) }, { description: 'deviceSkills.ingestDescriptionTooLong' }],
    ['V1.2.3', { version: 'V1.2.3' }, {}],
    [' 1.2.3', { version: ' 1.2.3' }, {}],
    ['vv1.2.3', { version: 'vv1.2.3' }, { version: 'deviceSkills.versionFormatError' }],
    ['1.2', { version: '1.2' }, { version: 'deviceSkills.versionFormatError' }],
    ['1.2.3-beta', { version: '1.2.3-beta' }, { version: 'deviceSkills.versionFormatError' }],
    ['secondary alone', { tags: ['web-scraping'] }, { tags: 'deviceSkills.ingestTagsInvalid' }],
    ['unknown tag', { tags: ['made-up'] }, { tags: 'deviceSkills.ingestTagsInvalid' }],
  ])('%s', (_name, values, expected) => {
    const row = withValues(values);
    expect(rowErrors(row)).toEqual({ name: null, description: null, version: null, tags: null, ...expected });
    expect(hasRowErrors(row)).toBe(Object.keys(expected).length > 0);
  });
});

describe('applyToAll', () => {
  it('copies description, icon, tags and version into every row and keeps the names', () => {
    const first = { ...ingestRowFromLibrarySkill(skill({ id: 'a', title: 'A' })), iconTouched: true };
    const rows = [
      { ...first, values: { ...first.values, version: '3.0.0', tags: ['ai-agent', 'tool-calling'], displayDescription: 'shared' } },
      ingestRowFromLibrarySkill(skill({ id: 'b', title: 'B', iconSource: 'author', tags: [] })),
      ingestRowFromLibrarySkill(skill({ id: 'c', title: 'C', iconSource: null, tags: ['content-creation'] })),
    ];
    const applied = applyToAll(rows);
    expect(applied.map((row) => row.values.displayName)).toEqual(['A', 'B', 'C']);
    for (const row of applied) {
      expect(row.values).toMatchObject({ version: '3.0.0', tags: ['ai-agent', 'tool-calling'], displayDescription: 'shared', icon: 'Icon 03', iconBlobRef: 'blob:t3' });
      expect(row.iconTouched).toBe(true);
    }
    expect(applied[1]?.values.tags).not.toBe(applied[0]?.values.tags);
    expect(applied[0]).toBe(rows[0]);
  });
});
