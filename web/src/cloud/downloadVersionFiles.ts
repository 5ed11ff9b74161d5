// The files of a cloud skill version, downloaded by content digest, 32 at a time, in manifest
// order.
import type { DownloadedSkillFile, SkillManifest } from '../host/records/manifestRecords';
import { downloadBlob } from './contentEndpoints';
import { kBlobTransferConcurrency, mapWithConcurrency } from './mapWithConcurrency';

export function downloadVersionFiles(manifest: SkillManifest): Promise<DownloadedSkillFile[]> {
  return mapWithConcurrency(manifest.files, kBlobTransferConcurrency, async (file) => ({
    path: file.path,
    content: await downloadBlob(file.blobHash),
  }));
}
