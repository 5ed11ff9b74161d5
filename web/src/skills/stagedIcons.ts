// Custom icons staged on this device ("local:" references): read once per reference, and turned
// into cloud content before a listing goes to the service.
import { uploadBlobRef } from '../cloud/blobHelpers';
import { readStagedSkillIcon } from '../host/iconCommands';
import { parseIconReference } from './iconReference';
import { objectUrlOfBytes } from './objectUrl';

const pendingReads = new Map<string, Promise<string>>();
const stagedUrls = new Map<string, string>();

// The cached address of a staged icon, without reading.
export function cachedStagedIconUrl(reference: string): string | undefined {
  return stagedUrls.get(reference);
}

// Staged references are content addressed, so an entry never goes stale; a failed read is
// forgotten and the next use reads again.
export function stagedIconUrl(reference: string): Promise<string> {
  let read = pendingReads.get(reference);
  if (read === undefined) {
    read = readStagedSkillIcon(reference).then((bytes) => {
      const url = objectUrlOfBytes(bytes);
      stagedUrls.set(reference, url);
      return url;
    });
    pendingReads.set(reference, read);
    read.catch(() => pendingReads.delete(reference));
  }
  return read;
}

// A "local" reference becomes "blob:" and the digest of its uploaded bytes; any other reference
// is returned as it is, an absent one as null.
export async function promoteStagedIcon(reference: string | null | undefined): Promise<string | null> {
  const parsed = parseIconReference(reference);
  if (parsed?.kind !== 'local') return reference ?? null;
  return uploadBlobRef(await readStagedSkillIcon(parsed.text));
}
