// Applying a new session and ending one on the user's request. The refresh token is stored
// natively before the session counts as signed in.
import { persistRefreshToken } from '../host/sessionCommands';
import { revokeRefreshToken, updateMyUsername } from './authEndpoints';
import type { AuthSession } from './records';
import { setAccessToken, setRefreshToken } from './session';
import { useAuthStore } from './useAuthStore';
import { deriveUsername } from './usernames';

// A user without a username gets the derived one; a failure leaves the name empty.
export async function ensureUsername(session: AuthSession): Promise<AuthSession> {
  const current = session.user.username;
  if (typeof current === 'string' && current.trim() !== '') return session;
  const derived = deriveUsername(session.user);
  if (derived === '') return session;
  try {
    return { ...session, user: await updateMyUsername(derived) };
  } catch {
    return session;
  }
}

export async function completeSignIn(session: AuthSession, setSession: (session: AuthSession | null) => void): Promise<void> {
  await persistRefreshToken(session.refreshToken ?? null);
  setAccessToken(session.accessToken ?? null);
  setRefreshToken(session.refreshToken ?? null);
  setSession(await ensureUsername(session));
}

// The revocation goes out without a bearer (the tokens are cleared first) and nobody waits for
// it or for the deletion of the stored token.
export function signOut(): void {
  const refreshToken = useAuthStore.getState().session?.refreshToken;
  setAccessToken(null);
  setRefreshToken(null);
  if (typeof refreshToken === 'string' && refreshToken !== '') revokeRefreshToken(refreshToken).catch(() => undefined);
  persistRefreshToken(null).catch(() => undefined);
  useAuthStore.getState().setSession(null);
}
