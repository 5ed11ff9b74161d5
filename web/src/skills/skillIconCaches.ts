// Addresses of icons already shown, kept for the life of the interface so that a list mounted
// again draws them in its first frame. Keys join their parts with U+0000.
import { parseIconReference } from './iconReference';

export const cloudIconUrls = new Map<string, string>();
export const folderIconEntries = new Map<string, { url: string; bytes: Uint8Array }>();
export const cloudFileUrls = new Map<string, string>();

export const cloudIconKey = (workspaceId: string, skillId: string, digest: string) =>
  `${workspaceId}\u0000${skillId}\u0000${digest}`;

// Folder paths compare in one spelling: no "\\?\" prefix, forward slashes, drive and network
// paths in lower case, no trailing "/".
export function normalizeFolderPath(path: string): string {
  let normal = path.startsWith('\\\\?\\') ? path.slice(4) : path;
  normal = normal.replaceAll('\\', '/');
  if (/^[A-Za-z]:\//.test(normal) || normal.startsWith('//')) normal = normal.toLowerCase();
  return normal.replace(/\/+$/, '');
}

export const folderIconKey = (rootPath: string, relativePath: string) =>
  `${normalizeFolderPath(rootPath)}\u0000${relativePath}`;

// Forgets the cloud icon of a skill after a new one was committed.
export function invalidateCloudIcon(workspaceId: string, skillId: string, reference: string | null | undefined): void {
  const parsed = parseIconReference(reference);
  if (parsed?.kind === 'blob') cloudIconUrls.delete(cloudIconKey(workspaceId, skillId, parsed.digest));
}

export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.byteLength !== b.byteLength) return false;
  for (let i = 0; i < a.byteLength; i += 1) if (a[i] !== b[i]) return false;
  return true;
}
