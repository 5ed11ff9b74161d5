// The rows of one folder level of the file browser, built from a flat manifest and the folder's
// changes against its base version, and the change mark each row carries.
import type { ManifestFile } from '../host/records/manifestRecords';
import { slashPath } from './fileChanges';
import type { FileChanges } from './fileChanges';

export type FileMark = 'added' | 'modified' | 'deleted';

export type FileBrowserEntry =
  | { kind: 'file'; name: string; path: string; file: ManifestFile; deleted: boolean }
  | { kind: 'directory'; name: string; path: string; wholeChange?: 'added' | 'deleted' };

function ancestorsOf(path: string): string[] {
  const segments = path.split('/');
  return segments.slice(0, -1).map((_, index) => segments.slice(0, index + 1).join('/'));
}

// The remainder of a path below the folder, or null when it lies elsewhere.
function below(path: string, folder: string): string | null {
  if (folder === '') return path;
  return path.startsWith(`${folder}/`) ? path.slice(folder.length + 1) : null;
}

// Folders that exist in both the folder and its base version: ancestors of every file that is not
// new, and of every deleted file.
function existingFolders(files: readonly ManifestFile[], changes: FileChanges | null): Set<string> {
  const folders = new Set<string>();
  for (const file of files) {
    const path = slashPath(file.path);
    if (changes?.byPath[path] !== 'added') ancestorsOf(path).forEach((folder) => folders.add(folder));
  }
  for (const file of changes?.deleted ?? []) ancestorsOf(slashPath(file.path)).forEach((folder) => folders.add(folder));
  return folders;
}

export function folderEntries(
  files: readonly ManifestFile[],
  changes: FileChanges | null,
  folder: string,
  compare: (a: string, b: string) => number = (a, b) => a.localeCompare(b),
): FileBrowserEntry[] {
  const existing = existingFolders(files, changes);
  const folders = new Map<string, FileBrowserEntry>();
  const fileRows: FileBrowserEntry[] = [];
  const folderPath = (name: string) => (folder === '' ? name : `${folder}/${name}`);
  for (const file of files) {
    const rest = below(slashPath(file.path), folder);
    if (rest === null) continue;
    const slash = rest.indexOf('/');
    if (slash < 0) {
      fileRows.push({ kind: 'file', name: rest, path: file.path, file, deleted: false });
      continue;
    }
    const name = rest.slice(0, slash);
    if (folders.has(name)) continue;
    const path = folderPath(name);
    folders.set(name, { kind: 'directory', name, path, ...(existing.has(path) ? {} : { wholeChange: 'added' as const }) });
  }
  for (const file of changes?.deleted ?? []) {
    const path = slashPath(file.path);
    const rest = below(path, folder);
    if (rest === null) continue;
    const slash = rest.indexOf('/');
    if (slash < 0) {
      fileRows.push({ kind: 'file', name: rest, path, file: { ...file, path }, deleted: true });
      continue;
    }
    const name = rest.slice(0, slash);
    if (!folders.has(name)) folders.set(name, { kind: 'directory', name, path: folderPath(name), wholeChange: 'deleted' });
  }
  const byName = (a: FileBrowserEntry, b: FileBrowserEntry) => compare(a.name, b.name);
  return [...[...folders.values()].sort(byName), ...fileRows.sort(byName)];
}

export function fileMark(entry: FileBrowserEntry & { kind: 'file' }, changes: FileChanges | null): FileMark | null {
  if (entry.deleted) return 'deleted';
  return changes?.byPath[slashPath(entry.path)] ?? null;
}

const strength: Record<FileMark, number> = { deleted: 1, added: 2, modified: 3 };

// The strongest change among the files anywhere below a folder: modified over added over deleted.
export function folderMark(folder: string, changes: FileChanges | null): FileMark | null {
  if (!changes) return null;
  let mark: FileMark | null = null;
  const consider = (path: string, kind: FileMark) => {
    if (below(path, folder) === null || path === folder) return;
    if (mark === null || strength[kind] > strength[mark]) mark = kind;
  };
  for (const [path, kind] of Object.entries(changes.byPath)) consider(slashPath(path), kind);
  for (const file of changes.deleted) consider(slashPath(file.path), 'deleted');
  return mark;
}
