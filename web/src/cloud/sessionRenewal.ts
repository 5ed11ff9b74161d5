// Renewal of the session's tokens around the requests to the cloud service. Renewal is
// single-flight: every request that needs one while one is pending waits for the same one. The
// renewal request goes straight to the transport: it must never set off a renewal of its own.
import { copiedAnswer, jsonInit, readAnswer, serviceRequest } from './apiTransport';
import { checkedSession } from './copyRecords';
import { msg } from './messages';
import type { AuthSession } from './records';
import { applySession, endSession, ensureRefreshTokenLoaded, getRefreshToken, isAccessTokenExpired } from './session';

export interface SessionRequestOptions {
  autoRefresh?: boolean;
  isRetry?: boolean;
}

type RenewedHandler = (session: AuthSession) => Promise<void> | void;

let pendingRefresh: Promise<AuthSession> | null = null;
let renewed: RenewedHandler | null = null;

export async function requestTokenRefresh(refreshToken: string): Promise<AuthSession> {
  const send = serviceRequest('/v1/auth/refresh');
  const answer = await readAnswer(await send(jsonInit('POST', { refreshToken })));
  return copiedAnswer(answer, checkedSession);
}

export function refreshSession(): Promise<AuthSession> {
  if (pendingRefresh !== null) return pendingRefresh;
  const refreshToken = getRefreshToken();
  if (refreshToken === null) return Promise.reject(new Error(msg.noRefreshToken));
  pendingRefresh = (async () => {
    const session = await requestTokenRefresh(refreshToken);
    applySession(session);
    // The native store holds the new refresh token before any waiting request goes on.
    await renewed?.(session);
    return session;
  })().finally(() => {
    pendingRefresh = null;
  });
  return pendingRefresh;
}

export function onSessionRenewed(handler: RenewedHandler | null): void {
  renewed = handler;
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
