// Skill manifests, upload preparation and safe reads of skill files.
import { numbersToBytes } from './bytes';
import { invokeCommand } from './ipc';
import type { PreparedSkillUpload, SkillManifest } from './records/manifestRecords';

export function prepareSkillUpload(paths: readonly string[]): Promise<PreparedSkillUpload[]> {
  return invokeCommand('prepare_skill_upload', { paths });
}

export function inspectSkillManifest(path: string): Promise<SkillManifest> {
  return invokeCommand('inspect_skill_manifest', { path });
}

export async function readSkillFile(rootPath: string, relativePath: string): Promise<Uint8Array> {
  const numbers = await invokeCommand<number[]>('read_skill_file', { rootPath, relativePath });
  return numbersToBytes(numbers);
}
