// The refresh token kept by the native side. In a plain browser nothing is stored and nothing is
// read back.
import { hasDesktopHost, invokeCommand } from './ipc';

// Stores a non-empty token; null or an empty text deletes the stored one.
export async function persistRefreshToken(token: string | null): Promise<void> {
  if (!hasDesktopHost()) return;
  if (token === null || token === '') {
    await invokeCommand('delete_refresh_token');
  } else {
    await invokeCommand('store_refresh_token', { token });
  }
}

export async function readStoredRefreshToken(): Promise<string | null> {
  if (!hasDesktopHost()) return null;
  return invokeCommand<string | null>('load_refresh_token');
}
