import { describe, expect, it } from 'vitest';

import type { ManifestFile } from '../host/records/manifestRecords';
import { changeCount, diffManifestFiles } from './fileChanges';

const file = (path: string, blobHash: string): ManifestFile => ({ path, blobHash, size: 1, mime: null, executable: false });

describe('diffManifestFiles', () => {
  it.each([
    ['the same files', [file('SKILL.md', 'a')], [file('SKILL.md', 'a')], {}, [], 0],
    ['a changed digest', [file('SKILL.md', 'b')], [file('SKILL.md', 'a')], { 'SKILL.md': 'modified' }, [], 1],
    ['a new file, backslashes read as "/"', [file('SKILL.md', 'a'), file('lib\\x.sh', 'c')], [file('SKILL.md', 'a')], { 'lib/x.sh': 'added' }, [], 1],
    ['a file gone from the folder', [file('SKILL.md', 'a')], [file('SKILL.md', 'a'), file('docs\\old.md', 'd')], {}, ['docs/old.md'], 1],
    ['the same path written both ways', [file('a/b.md', 'x')], [file('a\\b.md', 'x')], {}, [], 0],
  ])('%s', (_name, local, base, byPath, deleted, count) => {
    const changes = diffManifestFiles(local, base);
    expect(changes.byPath).toEqual(byPath);
    expect(changes.deleted.map((f) => f.path)).toEqual(deleted);
    expect(changeCount(changes)).toBe(count);
  });
});
