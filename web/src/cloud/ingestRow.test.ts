import { describe, expect, it } from 'vitest';

import { defaultVersion, displayOverrides, ingestRowFromScannedSkill, isValidVersion } from './ingestRow';
import type { IngestRow } from './ingestRow';

describe('versions', () => {
  it.each([
    ['1.2.3', true, '1.2.3'],
    ['V1.2.3', true, '1.2.3'],
    [' 1.2.3', true, '1.2.3'],
    ['v1.2.3', true, '1.2.3'],
    ['vv1.2.3', false, '1.0.0'],
    ['1.2', false, '1.0.0'],
    ['2.0', false, '1.0.0'],
    ['1.2.3-beta', false, '1.0.0'],
    ['', false, '1.0.0'],
    [null, false, '1.0.0'],
  ])('%j: valid %j, default %j', (text, valid, fallback) => {
    expect(isValidVersion(text)).toBe(valid);
    expect(defaultVersion(text)).toBe(fallback);
  });
});

describe('displayOverrides', () => {
  const base = ingestRowFromScannedSkill({ id: 's', name: 'Notes', description: 'Keeps notes', version: 'v1.2.3', icon: 'icon.png' });
  const row = (values: Partial<IngestRow['values']>, extra: Partial<IngestRow> = {}): IngestRow => ({ ...base, ...extra, values: { ...base.values, ...values } });

  it('builds a scanned skill row with its own values and the default version', () => {
    expect(base).toEqual({
      key: 's',
      projectionName: 'Notes',
      projectionDescription: 'Keeps notes',
      projectionVersion: 'v1.2.3',
      projectionTags: [],
      authorIcon: 'icon.png',
      iconTouched: false,
      values: { displayName: 'Notes', displayDescription: 'Keeps notes', icon: null, iconBlobRef: null, tags: [], version: '1.2.3' },
    });
  });

  it.each<[string, IngestRow, boolean, object | null]>([
    ['nothing changed', row({}), false, null],
    ['an emptied description is never sent', row({ displayName: ' Notes ', displayDescription: '  ' }), false, null],
    ['changed texts are trimmed', row({ displayName: ' New ', displayDescription: ' Other ' }), false, { displayName: 'New', displayDescription: 'Other' }],
    ['a new version', row({ version: 'v2.0.0' }), false, { displayVersion: '2.0.0' }],
    ['the version always with display values', row({}), true, { displayVersion: '1.2.3' }],
    ['an icon only when touched', row({ icon: 'Icon 01', iconBlobRef: 'blob:x' }), false, null],
    ['a touched icon', row({ icon: 'Icon 01', iconBlobRef: 'blob:x' }, { iconTouched: true }), false, { icon: 'Icon 01', iconBlobRef: 'blob:x' }],
    ['tags whenever there are some', row({ tags: ['a'] }, { projectionTags: ['a'] }), false, { tags: ['a'] }],
    ['tags with display values only when changed', row({ tags: ['a'] }, { projectionTags: ['a'] }), true, { displayVersion: '1.2.3' }],
  ])('%s', (_name, input, prefilled, expected) => {
    expect(displayOverrides(input, prefilled)).toEqual(expected);
  });
});
