// Turning an icon reference into an address an image element can show: at once from the caches,
// then by resolving it (template, staged icon, cloud icon, folder file, cloud file), with the
// cloud's "skill_icon" pictures as the fallback of a reference that failed.
import { fetchSkillIcon } from '../cloud/contentEndpoints';
import type { ManifestFile } from '../host/records/manifestRecords';
import { readSkillFile } from '../host/skillFileCommands';
import { parseIconReference } from './iconReference';
import type { IconReference } from './iconReference';
import { resolveTemplateIconUrl, templateIconUrl } from './iconTemplates';
import { objectUrlOfBlob, objectUrlOfBytes } from './objectUrl';
import {
  cloudFileUrls,
  cloudIconKey,
  cloudIconUrls,
  folderIconEntries,
  folderIconKey,
  sameBytes,
} from './skillIconCaches';
import { cachedStagedIconUrl, stagedIconUrl } from './stagedIcons';
import { findSystemAsset } from './systemAssets';

export interface SkillIconOptions {
  rootPath?: string | null;
  fileReader?: (file: ManifestFile) => Promise<Uint8Array>;
  manifest?: { files: ManifestFile[] } | null;
  workspaceId?: string | null;
  skillId?: string | null;
}

function manifestEntry(parsed: IconReference, options: SkillIconOptions): ManifestFile | undefined {
  if (parsed.kind !== 'compatibility') return undefined;
  return options.manifest?.files.find((file) => file.path === parsed.text);
}

// The address known without waiting, if any.
export function cachedSkillIconUrl(reference: string | null | undefined, options: SkillIconOptions): string | undefined {
  const parsed = parseIconReference(reference);
  if (parsed === null) return undefined;
  switch (parsed.kind) {
    case 'remote':
      return parsed.url;
    case 'local':
      return cachedStagedIconUrl(parsed.text);
    case 'blob':
      if (!options.workspaceId || !options.skillId) return undefined;
      return cloudIconUrls.get(cloudIconKey(options.workspaceId, options.skillId, parsed.digest));
    case 'compatibility': {
      const template = templateIconUrl(parsed.text);
      if (template !== undefined) return template;
      if (options.rootPath) return folderIconEntries.get(folderIconKey(options.rootPath, parsed.text))?.url;
      const entry = manifestEntry(parsed, options);
      return entry === undefined ? undefined : cloudFileUrls.get(entry.blobHash);
    }
  }
}

async function cloudIconUrl(digest: string, workspaceId: string, skillId: string): Promise<string> {
  const key = cloudIconKey(workspaceId, skillId, digest);
  const cached = cloudIconUrls.get(key);
  if (cached !== undefined) return cached;
  const url = objectUrlOfBlob(await fetchSkillIcon(workspaceId, skillId));
  cloudIconUrls.set(key, url);
  return url;
}

// A folder file is read on every resolution; equal bytes keep their address, so the picture is
// not decoded again.
async function folderFileUrl(rootPath: string, relativePath: string): Promise<string> {
  const bytes = await readSkillFile(rootPath, relativePath);
  const key = folderIconKey(rootPath, relativePath);
  const known = folderIconEntries.get(key);
  if (known !== undefined && sameBytes(known.bytes, bytes)) return known.url;
  const url = objectUrlOfBytes(bytes);
  folderIconEntries.set(key, { url, bytes });
  return url;
}

async function cloudFileUrl(entry: ManifestFile, fileReader: NonNullable<SkillIconOptions['fileReader']>): Promise<string> {
  const cached = cloudFileUrls.get(entry.blobHash);
  if (cached !== undefined) return cached;
  const url = objectUrlOfBytes(await fileReader(entry));
  cloudFileUrls.set(entry.blobHash, url);
  return url;
}

// Template, then folder file, then cloud file: the first that gives an address wins. Throws the
// last failure when none gave an address and one of them failed.
async function compatibilityUrl(parsed: IconReference, options: SkillIconOptions): Promise<string | undefined> {
  const template = await resolveTemplateIconUrl(parsed.text);
  if (template !== undefined) return template;
  let failure: unknown = null;
  if (options.rootPath) {
    try {
      return await folderFileUrl(options.rootPath, parsed.text);
    } catch (error) {
      failure = error;
    }
  }
  const entry = manifestEntry(parsed, options);
  if (options.fileReader && entry !== undefined) {
    try {
      return await cloudFileUrl(entry, options.fileReader);
    } catch (error) {
      failure = error;
    }
  }
  if (failure !== null) throw failure;
  return undefined;
}

// Never fails: a failure ends without an address, or, for a template key or folder path, with
// the cloud's picture of that key.
export async function resolveSkillIconUrl(
  reference: string | null | undefined,
  options: SkillIconOptions,
): Promise<string | undefined> {
  const parsed = parseIconReference(reference);
  if (parsed === null) return undefined;
  try {
    switch (parsed.kind) {
      case 'remote':
        return parsed.url;
      case 'local':
        return await stagedIconUrl(parsed.text);
      case 'blob':
        if (!options.workspaceId || !options.skillId) return undefined;
        return await cloudIconUrl(parsed.digest, options.workspaceId, options.skillId);
      case 'compatibility':
        return await compatibilityUrl(parsed, options);
    }
  } catch {
    if (parsed.kind !== 'compatibility') return undefined;
    try {
      return (await findSystemAsset('skill_icon', parsed.text))?.url;
    } catch {
      return undefined;
    }
  }
}
