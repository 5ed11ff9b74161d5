// Sends every file of a skill folder to the blob store under its manifest digest, 32 at a time.
import { readSkillFile } from '../host/skillFileCommands';
import type { SkillManifest } from '../host/records/manifestRecords';
import { uploadBlob } from './contentEndpoints';
import { kBlobTransferConcurrency, mapWithConcurrency } from './mapWithConcurrency';

export async function uploadSkillFiles(skillPath: string, manifest: SkillManifest): Promise<void> {
  await mapWithConcurrency(manifest.files, kBlobTransferConcurrency, async (file) => {
    await uploadBlob(file.blobHash, await readSkillFile(skillPath, file.path));
  });
}
