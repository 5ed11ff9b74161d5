// Pictures kept as blobs: their answer, with the media type told from their first bytes.
import { bytes, notFound } from '../http.ts';
import type { Answer } from '../http.ts';
import type { Model } from '../model.ts';

export function sniffImageType(content: Buffer): string {
  if (content.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png';
  if (content[0] === 0xff && content[1] === 0xd8) return 'image/jpeg';
  if (content.subarray(0, 4).toString('latin1') === 'RIFF' && content.subarray(8, 12).toString('latin1') === 'WEBP') {
    return 'image/webp';
  }
  return 'application/octet-stream';
}

// The picture a blob reference ("blob:" and a digest) or a bare digest names; 404 with
// `missing` when there is none.
export function pictureAnswer(model: Model, reference: string | null | undefined, missing: string): Answer {
  const digest = /^(?:blob:)?([0-9a-f]{64})$/.exec(reference ?? '')?.[1];
  const content = digest === undefined ? undefined : model.blobs.get(digest);
  if (content === undefined) throw notFound(missing);
  return bytes(content, sniffImageType(content));
}
