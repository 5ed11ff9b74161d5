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
