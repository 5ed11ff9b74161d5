// Reading one file of the skill shown: through the cloud reader when the page has one, else
// through the desktop host from the manifest's folder; always decoded as UTF-8 text.
import { readSkillFile } from '../../host/skillFileCommands';
import type { SkillManifest } from '../../host/records/manifestRecords';
import type { FileReader } from '../../skills/detail/skillDetail';

export class MissingManifestEntry extends Error {}

export async function readDetailFile(manifest: SkillManifest, path: string, fileReader?: FileReader): Promise<string> {
  const entry = manifest.files.find((file) => file.path === path);
  if (entry === undefined) throw new MissingManifestEntry(path);
  const bytes = fileReader ? await fileReader(entry) : await readSkillFile(manifest.rootPath, entry.path);
  return new TextDecoder('utf-8').decode(bytes);
}

// Native refusals arrive as plain texts; other failures carry a message.
export function failureMessage(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return '';
}
