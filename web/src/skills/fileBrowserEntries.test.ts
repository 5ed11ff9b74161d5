// One folder level of the file browser: folders before files, folders that are wholly new or
// wholly deleted, deleted files listed, and the strongest change shown on a folder.
import { describe, expect, it } from 'vitest';

import type { ManifestFile } from '../host/records/manifestRecords';
import { fileMark, folderEntries, folderMark } from './fileBrowserEntries';
import type { FileBrowserEntry } from './fileBrowserEntries';
import type { FileChanges } from './fileChanges';

const file = (path: string, size = 1): ManifestFile => ({ path, blobHash: `h-${path}`, size, mime: null, executable: false });

const files = [
  file('SKILL.md'),
  file('b.txt'),
  file('A.txt'),
  file('scripts\\run.py'),
  file('scripts/lib/util.py'),
  file('fresh/one.txt'),
  file('fresh/two/three.txt'),
  file('mixed/new.txt'),
  file('mixed/old.txt'),
];
const changes: FileChanges = {
  byPath: {
    'fresh/one.txt': 'added',
    'fresh/two/three.txt': 'added',
    'mixed/new.txt': 'added',
    'mixed/old.txt': 'modified',
    'scripts/lib/util.py': 'added',
  },
  deleted: [file('gone/x.txt'), file('scripts\\old.sh'), file('removed.md')],
};

const describeEntry = (entry: FileBrowserEntry) =>
  entry.kind === 'directory' ? `${entry.name}/${entry.wholeChange ? ` ${entry.wholeChange}` : ''}` : `${entry.name}${entry.deleted ? ' deleted' : ''}`;

describe('folderEntries', () => {
  it.each([
    ['', null, ['fresh/', 'mixed/', 'scripts/', 'A.txt', 'b.txt', 'SKILL.md']],
    ['', changes, ['fresh/ added', 'gone/ deleted', 'mixed/', 'scripts/', 'A.txt', 'b.txt', 'removed.md deleted', 'SKILL.md']],
    ['scripts', changes, ['lib/ added', 'old.sh deleted', 'run.py']],
    ['fresh', changes, ['two/ added', 'one.txt']],
    ['gone', changes, ['x.txt deleted']],
  ])('folder %j', (folder, withChanges, expected) => {
    expect(folderEntries(files, withChanges as FileChanges | null, folder).map(describeEntry)).toEqual(expected);
  });

  it('keeps manifest paths for current files and "/" paths for deleted ones', () => {
    const rows = folderEntries(files, changes, 'scripts');
    expect(rows.find((row) => row.name === 'run.py')?.path).toBe('scripts\\run.py');
    expect(rows.find((row) => row.name === 'old.sh')?.path).toBe('scripts/old.sh');
  });
});

describe('change marks', () => {
  it.each([
    ['mixed', 'modified'],
    ['scripts', 'added'],
    ['gone', 'deleted'],
    ['fresh', 'added'],
    ['nothing-here', null],
  ])('folder %j shows %j', (folder, mark) => {
    expect(folderMark(folder, changes)).toBe(mark);
  });

  it('marks files by their change, deleted files as deleted', () => {
    const rows = folderEntries(files, changes, 'mixed');
    const marks = rows.map((row) => (row.kind === 'file' ? fileMark(row, changes) : null));
    expect(marks).toEqual(['added', 'modified']);
    const top = folderEntries(files, changes, '').filter((row) => row.kind === 'file');
    expect(top.map((row) => (row.kind === 'file' ? fileMark(row, changes) : null))).toEqual([null, null, 'deleted', null]);
    expect(folderMark('mixed', null)).toBeNull();
  });
});
