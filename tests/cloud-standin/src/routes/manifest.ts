// Manifests sent with new versions: well formed, consistent with their content hash, and every
// file's blob uploaded with the stated size.
import { badRequest, ServiceError } from '../http.ts';
import { contentHashOf, isSha256Hex } from '../model.ts';
import type { Manifest, ManifestFile, Model } from '../model.ts';

function manifestFile(value: unknown): ManifestFile {
  const file = value as Record<string, unknown>;
  if (
    typeof file !== 'object' ||
    file === null ||
    typeof file.path !== 'string' ||
    file.path === '' ||
    typeof file.blobHash !== 'string' ||
    !isSha256Hex(file.blobHash) ||
    !Number.isSafeInteger(file.size) ||
    (file.size as number) < 0 ||
    !(file.mime === null || file.mime === undefined || typeof file.mime === 'string') ||
    typeof file.executable !== 'boolean'
  ) {
    throw badRequest('manifest file entries need path, blobHash, size, mime and executable', 'INVALID_MANIFEST');
  }
  return {
    path: file.path,
    blobHash: file.blobHash,
    size: file.size as number,
    mime: (file.mime as string | null | undefined) ?? null,
    executable: file.executable,
  };
}

export function checkedManifest(model: Model, value: unknown, contentHash: unknown): Manifest {
  const manifest = value as Record<string, unknown>;
  if (typeof manifest !== 'object' || manifest === null || !Array.isArray(manifest.files)) {
    throw badRequest('manifest must be an object with files', 'INVALID_MANIFEST');
  }
  const files = manifest.files.map(manifestFile);
  const computed = contentHashOf(files);
  if (manifest.contentHash !== computed || (contentHash !== undefined && contentHash !== computed)) {
    throw badRequest('contentHash does not match the manifest', 'MANIFEST_HASH_MISMATCH');
  }
  const missing = files
    .filter((file) => model.blobs.get(file.blobHash)?.length !== file.size)
    .map((file) => file.path);
  if (missing.length > 0) {
    throw new ServiceError(400, 'MISSING_BLOBS', 'some files have not been uploaded', { files: missing });
  }
  return {
    rootPath: typeof manifest.rootPath === 'string' ? manifest.rootPath : '',
    contentHash: computed,
    totalSize: files.reduce((sum, file) => sum + file.size, 0),
    files,
  };
}
