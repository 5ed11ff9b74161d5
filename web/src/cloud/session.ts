// The session's tokens, in memory only: the access token sent with every request and the refresh
// token that renews it (kept between runs by the native store alone). Renewing them is the job of
// the session steps around each request; this module sends nothing itself.
import { readStoredRefreshToken } from '../host/sessionCommands';
import type { AuthSession } from './records';

type EndedHandler = () => void;

const state = {
  accessToken: null as string | null,
  expiresAtMs: null as number | null,
  refreshToken: null as string | null,
  refreshTokenKnown: true,
  pendingLoad: null as Promise<string | null> | null,
  ended: null as EndedHandler | null,
};

function parseExpiry(expiresAt: string | undefined): number | null {
  if (expiresAt === undefined) return null;
  const ms = Date.parse(expiresAt);
  return Number.isNaN(ms) ? null : ms;
}

export function getAccessToken(): string | null {
  return state.accessToken;
}

export function setAccessToken(token: string | null, expiresAt?: string): void {
  state.accessToken = token;
  state.expiresAtMs = token === null ? null : parseExpiry(expiresAt);
}

// As held in memory, without asking the native store.
export function getRefreshToken(): string | null {
  return state.refreshToken;
}

export function setRefreshToken(token: string | null): void {
  state.refreshToken = token;
  state.refreshTokenKnown = true;
}

export function clearSessionTokens(): void {
  state.accessToken = null;
  state.expiresAtMs = null;
  state.refreshToken = null;
  state.refreshTokenKnown = true;
}

export function applySession(session: AuthSession | null): void {
  if (session === null) {
    clearSessionTokens();
    return;
  }
  state.accessToken = session.accessToken ?? null;
  state.expiresAtMs = parseExpiry(session.expiresAt);
  if (Object.hasOwn(session, 'refreshToken')) {
    state.refreshToken = session.refreshToken ? session.refreshToken : null;
    state.refreshTokenKnown = true;
  } else {
    // Not in the record: the native store has the answer.
    state.refreshToken = null;
    state.refreshTokenKnown = false;
  }
}

export function endSession(): void {
  const held = state.accessToken !== null || state.refreshToken !== null || state.expiresAtMs !== null;
  clearSessionTokens();
  if (held) state.ended?.();
}

// No margin: a token is renewed only once its expiry has been reached.
export function isAccessTokenExpired(): boolean {
  return state.accessToken !== null && state.expiresAtMs !== null && state.expiresAtMs <= Date.now();
}

export function ensureRefreshTokenLoaded(): Promise<string | null> {
  if (state.refreshTokenKnown) return Promise.resolve(state.refreshToken);
  state.pendingLoad ??= readStoredRefreshToken()
    .then((token) => {
      state.refreshToken = token;
      state.refreshTokenKnown = true;
      return token;
    })
    .finally(() => {
      state.pendingLoad = null;
    });
  return state.pendingLoad;
}

export function onSessionEnded(handler: EndedHandler | null): void {
  state.ended = handler;
}
