// Reading answers with a size bound, so a runaway answer cannot fill the memory of the page.
import { ApiError } from './apiError';
import { msg } from './messages';

// JSON answers (lists of records with manifests included).
export const kJsonAnswerLimit = 16 * 1024 * 1024;
// A skill file: the largest single file an installed skill may hold.
export const kBlobAnswerLimit = 52428800;
// Pictures: icons and avatars.
export const kPictureAnswerLimit = 10 * 1024 * 1024;

function tooLarge(response: Response): ApiError {
  return new ApiError(msg.responseTooLarge, response.status, { code: 'RESPONSE_TOO_LARGE' });
}

export async function readBytes(response: Response, limit: number): Promise<Uint8Array> {
  const declared = Number(response.headers.get('content-length'));
  if (Number.isFinite(declared) && declared > limit) {
    await response.body?.cancel().catch(() => undefined);
    throw tooLarge(response);
  }
  if (response.body === null) return new Uint8Array(0);
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => undefined);
      throw tooLarge(response);
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return bytes;
}

export async function readText(response: Response, limit: number): Promise<string> {
  return new TextDecoder().decode(await readBytes(response, limit));
}
