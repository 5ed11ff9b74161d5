// Content-addressed uploads: the digest names the bytes.
import { uploadBlob } from './contentEndpoints';

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>);
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Uploads the bytes and returns their digest (what `avatarBlobHash` takes).
export async function uploadBlobBytes(bytes: Uint8Array): Promise<string> {
  const hash = await sha256Hex(bytes);
  await uploadBlob(hash, bytes);
  return hash;
}

// Uploads the bytes and returns their blob reference (what `avatarUrl` and `icon` take).
export async function uploadBlobRef(bytes: Uint8Array): Promise<string> {
  return `blob:${await uploadBlobBytes(bytes)}`;
}
