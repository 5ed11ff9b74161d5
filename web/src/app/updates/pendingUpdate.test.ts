import { beforeEach, describe, expect, it } from 'vitest';

import { pendingUpdateKey, readPendingUpdate, writePendingUpdate } from './pendingUpdate';
import type { PendingAppUpdate } from './pendingUpdate';

const record: PendingAppUpdate = {
  version: '0.7.0',
  releaseNotes: 'Faster scans',
  manifestUrl: 'https://download.velmor.app/0.7.0/latest.json',
  filePath: '/cache/app-updates/0.7.0/package.bin',
  downloadedAt: 1_700_000_000_000,
  attemptCount: 1,
  lastAttemptAt: 1_700_000_100_000,
};
const store = (value: unknown) => localStorage.setItem(pendingUpdateKey, JSON.stringify(value));

beforeEach(() => localStorage.clear());

describe('the pending update record', () => {
  it('is written with the schema first and read back unchanged', () => {
    writePendingUpdate(record);
    expect(Object.keys(JSON.parse(localStorage.getItem(pendingUpdateKey) as string))).toEqual([
      'schema', 'version', 'releaseNotes', 'manifestUrl', 'filePath', 'downloadedAt', 'attemptCount', 'lastAttemptAt',
    ]);
    expect(readPendingUpdate()).toEqual(record);
  });

  it('reads damaged optional fields with their defaults', () => {
    store({ schema: 2, version: '0.7.0', manifestUrl: 'm', filePath: 'f', releaseNotes: 5, downloadedAt: 'x', attemptCount: -2, lastAttemptAt: 'soon' });
    expect(readPendingUpdate()).toEqual({
      version: '0.7.0', releaseNotes: '', manifestUrl: 'm', filePath: 'f', downloadedAt: 0, attemptCount: 0, lastAttemptAt: null,
    });
  });

  const removed: [string, unknown][] = [
    ['an older schema', { ...record, schema: 1 }],
    ['no schema', record],
    ['an empty version', { ...record, schema: 2, version: '' }],
    ['no manifest address', { ...record, schema: 2, manifestUrl: undefined }],
    ['a package path that is no text', { ...record, schema: 2, filePath: 7 }],
    ['a value that is no object', 'pending'],
    ['null', null],
  ];
  for (const [name, value] of removed) {
    it(`removes a record with ${name}`, () => {
      store(value);
      expect(readPendingUpdate()).toBeNull();
      expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
    });
  }

  it('leaves text that is not JSON in place and reads it as none', () => {
    localStorage.setItem(pendingUpdateKey, '{broken');
    expect(readPendingUpdate()).toBeNull();
    expect(localStorage.getItem(pendingUpdateKey)).toBe('{broken');
  });
});
