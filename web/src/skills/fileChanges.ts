// How a skill folder differs from the cloud version it is based on: changed paths (with "/"
// separators) and the base version's files that the folder no longer has.
import type { ManifestFile } from '../host/records/manifestRecords';

export type FileChangeKind = 'added' | 'modified';

export interface FileChanges {
  byPath: Record<string, FileChangeKind>;
  deleted: ManifestFile[];
}

export function changeCount(changes: FileChanges | null | undefined): number {
  if (!changes) return 0;
  return Object.keys(changes.byPath).length + changes.deleted.length;
}

export const slashPath = (path: string): string => path.replaceAll('\\', '/');

// The folder's files against the base version's, compared by path: new paths are "added", paths
// whose content digest differs are "modified", base files the folder lacks are deleted.
export function diffManifestFiles(local: readonly ManifestFile[], base: readonly ManifestFile[]): FileChanges {
  const baseByPath = new Map(base.map((file) => [slashPath(file.path), file]));
  const localPaths = new Set<string>();
  const byPath: Record<string, FileChangeKind> = {};
  for (const file of local) {
    const path = slashPath(file.path);
    localPaths.add(path);
    const before = baseByPath.get(path);
    if (before === undefined) byPath[path] = 'added';
    else if (before.blobHash !== file.blobHash) byPath[path] = 'modified';
  }
  const deleted = [...baseByPath.entries()].filter(([path]) => !localPaths.has(path)).map(([path, file]) => ({ ...file, path }));
  return { byPath, deleted };
}
