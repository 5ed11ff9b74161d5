// The session's tokens, in memory only: the access token sent with every request and the refresh
// token that renews it (kept between runs by the native store alone). Renewal is single-flight:
// every request that needs one while one is pending waits for the same one.
import { readStoredRefreshToken } from '../host/sessionCommands';
import { requestTokenRefresh } from './authEndpoints';
import { msg } from './messages';
import type { AuthSession } from './records';

export interface SessionRequestOptions {
  autoRefresh?: boolean;
  isRetry?: boolean;
}

type RenewedHandler = (session: AuthSession) => Promise<void> | void;
type EndedHandler = () => void;

const state = {
  accessToken: null as string | null,
  expiresAtMs: null as number | null,
  refreshToken: null as string | null,
  refreshTokenKnown: true,
  pendingLoad: null as Promise<string | null> | null,
  pendingRefresh: null as Promise<AuthSession> | null,
  renewed: null as RenewedHandler | null,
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

export function refreshSession(): Promise<AuthSession> {
  if (state.pendingRefresh !== null) return state.pendingRefresh;
  const refreshToken = state.refreshToken;
  if (refreshToken === null) return Promise.reject(new Error(msg.noRefreshToken));
  state.pendingRefresh = (async () => {
    const session = await requestTokenRefresh(refreshToken);
    applySession(session);
    // The native store holds the new refresh token before any waiting request goes on.
    await state.renewed?.(session);
    return session;
  })().finally(() => {
    state.pendingRefresh = null;
  });
  return state.pendingRefresh;
}

export function onSessionRenewed(handler: RenewedHandler | null): void {
  state.renewed = handler;
}

export function onSessionEnded(handler: EndedHandler | null): void {
  state.ended = handler;
}

async function renew(): Promise<void> {
  const token = await ensureRefreshTokenLoaded();
  if (token === null) throw new Error(msg.noRefreshToken);
  await refreshSession();
}

// Before a request: renews an expired access token. A failed renewal ends the session and fails
// the request, which is then not sent.
export async function beforeRequest(options: SessionRequestOptions): Promise<void> {
  if (options.autoRefresh === false || options.isRetry === true || !isAccessTokenExpired()) return;
  try {
    await renew();
  } catch (failure) {
    endSession();
    throw failure;
  }
}

// After a response: a 401 leads to one renewal and one repetition, whose outcome goes to the
// caller unwatched. A failed renewal ends the session and hands back the first 401.
export async function afterResponse(
  response: Response,
  options: SessionRequestOptions,
  repeat: () => Promise<Response>,
): Promise<Response> {
  if (response.status !== 401 || options.isRetry === true || options.autoRefresh === false) return response;
  try {
    await renew();
  } catch {
    endSession();
    return response;
  }
  await response.body?.cancel().catch(() => undefined);
  return repeat();
}
