// Renewal against the stand-in: single-flight, one repetition after a 401, and the end of the
// session (signed out, stored token deleted through the native command) when renewal fails.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeHost, removeFakeHost } from '../../test-fixtures/cloud/fakeHost';
import type { FakeHost } from '../../test-fixtures/cloud/fakeHost';
import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { ApiError } from './apiError';
import type { AuthSession } from './records';
import { applySession, endSession, isAccessTokenExpired } from './session';
import { useAuthStore } from './useAuthStore';
import { listWorkspaceMembers, listWorkspaces } from './workspaceEndpoints';

const past = () => new Date(Date.now() - 60000).toISOString();
const future = () => new Date(Date.now() + 3600000).toISOString();

async function refreshesOf(refreshToken: string) {
  const log = await standinControl().requests();
  return log.filter(
    (entry) => entry.method === 'POST' && entry.path === '/v1/auth/refresh' && (entry.body as { refreshToken?: string })?.refreshToken === refreshToken,
  );
}

// The renewal request itself carries the old bearer too; these are the others.
async function serviceRequestsWithToken(accessToken: string) {
  return (await requestsWithToken(accessToken)).filter((entry) => entry.path !== '/v1/auth/refresh');
}

let host: FakeHost;
let user: SignedInUser;

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('renewer');
  host = installFakeHost(user.session.refreshToken);
});

afterEach(() => {
  useAuthStore.getState().setSession(null);
  removeFakeHost();
  vi.useRealTimers();
});

const signIn = (session: Partial<AuthSession>) =>
  useAuthStore.getState().setSession({ ...user.session, ...session } as AuthSession);

// A session whose record carries no refresh token: the native store has to be asked.
function signInKnowingNoRefreshToken(expiresAt: string) {
  const { refreshToken: _unused, ...session } = { ...user.session, expiresAt };
  useAuthStore.getState().setSession(session as AuthSession);
}

describe('renewal before a request', () => {
  it('renews once for five requests started together and sends all five with the new bearer', async () => {
    signIn({ expiresAt: past() });
    const answers = await Promise.all([1, 2, 3, 4, 5].map(() => listWorkspaces()));
    expect(answers.every((list) => list.some((space) => space.id === user.personalWorkspaceId))).toBe(true);
    expect(await refreshesOf(user.session.refreshToken)).toHaveLength(1);
    const renewed = useAuthStore.getState().session as AuthSession;
    expect(renewed.accessToken).not.toBe(user.session.accessToken);
    const sent = (await requestsWithToken(renewed.accessToken as string)).filter((e) => e.path === '/v1/workspaces');
    expect(sent).toHaveLength(5);
    expect(await serviceRequestsWithToken(user.session.accessToken)).toEqual([]);
    // The native store got the new refresh token once, and nothing was deleted.
    expect(host.commands()).toEqual(['store_refresh_token']);
    expect(host.storedToken).toBe(renewed.refreshToken);
  });

  it('renews a token whose expiry is now, but not one a second away; an invalid date never expires', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const expiry = '2030-01-01T00:00:00.000Z';
    applySession({ ...user.session, expiresAt: expiry });
    vi.setSystemTime(new Date(expiry));
    expect(isAccessTokenExpired()).toBe(true);
    vi.setSystemTime(new Date(Date.parse(expiry) - 1000));
    expect(isAccessTokenExpired()).toBe(false);
    applySession({ ...user.session, expiresAt: 'not a date' });
    vi.setSystemTime(new Date('2100-01-01T00:00:00Z'));
    expect(isAccessTokenExpired()).toBe(false);
  });

  it('signs the user out when the service refuses the renewal, and sends nothing', async () => {
    host.storedToken = 'rt_unknown';
    signIn({ expiresAt: past(), refreshToken: 'rt_unknown' });
    const failure = await listWorkspaces().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect((failure as ApiError).status).toBe(401);
    expect(useAuthStore.getState().session).toBeNull();
    await vi.waitFor(() => expect(host.commands()).toContain('delete_refresh_token'));
    expect(host.storedToken).toBeNull();
    expect(await serviceRequestsWithToken(user.session.accessToken)).toEqual([]);
  });

  it('fails with "No refresh token available" when neither memory nor the native store has one', async () => {
    host.storedToken = null;
    signInKnowingNoRefreshToken(past());
    await expect(listWorkspaces()).rejects.toThrow('No refresh token available');
    expect(useAuthStore.getState().session).toBeNull();
    expect(host.commands()).toEqual(['load_refresh_token', 'delete_refresh_token']);
  });

  it('ends the session when the native store cannot be read', async () => {
    host.loadFailure = 'refresh token 格式无效';
    signInKnowingNoRefreshToken(past());
    await expect(listWorkspaces()).rejects.toBe('refresh token 格式无效');
    expect(useAuthStore.getState().session).toBeNull();
    await vi.waitFor(() => expect(host.commands()).toEqual(['load_refresh_token', 'delete_refresh_token']));
  });

  it('deletes the stored token after a renewal answer without one; the next renewal then signs out', async () => {
    const { users } = await standinControl().seed({ users: [{ username: 'x' }] });
    await standinControl().fault({
      path: '/v1/auth/refresh',
      bodyIncludes: user.session.refreshToken,
      status: 200,
      body: { accessToken: user.session.accessToken, expiresAt: past(), user: { id: users[0]?.id } },
    });
    signIn({ expiresAt: past() });
    await listWorkspaces().catch(() => undefined);
    expect(host.commands()).toContain('delete_refresh_token');
    expect(host.storedToken).toBeNull();
    await expect(listWorkspaces()).rejects.toThrow('No refresh token available');
    expect(useAuthStore.getState().session).toBeNull();
  });
});

describe('a 401 answer', () => {
  it('leads to one renewal and one repetition with the new bearer', async () => {
    signIn({ expiresAt: future() });
    await standinControl().expireAccessTokens(user.session.accessToken);
    const spaces = await listWorkspaces();
    expect(spaces.map((s) => s.id)).toContain(user.personalWorkspaceId);
    expect(await refreshesOf(user.session.refreshToken)).toHaveLength(1);
    expect((await serviceRequestsWithToken(user.session.accessToken)).map((e) => e.path)).toEqual(['/v1/workspaces']);
    const renewed = useAuthStore.getState().session?.accessToken as string;
    expect((await requestsWithToken(renewed)).map((e) => e.path)).toEqual(['/v1/workspaces']);
  });

  it('is final on the repetition: an ApiError with status 401 and no second renewal', async () => {
    signIn({ expiresAt: future() });
    const path = `/v1/workspaces/${user.personalWorkspaceId}/members`;
    await standinControl().fault({ method: 'GET', path, status: 401, body: { message: 'nope' }, times: 2 });
    const failure = await listWorkspaceMembers(user.personalWorkspaceId).catch((e: unknown) => e);
    expect(failure).toMatchObject({ status: 401, message: 'nope' });
    expect(await refreshesOf(user.session.refreshToken)).toHaveLength(1);
    expect(useAuthStore.getState().session).not.toBeNull();
  });

  it('returns the first 401 and signs out when the renewal fails', async () => {
    signIn({ expiresAt: future(), refreshToken: 'rt_revoked' });
    await standinControl().expireAccessTokens(user.session.accessToken);
    await expect(listWorkspaces()).rejects.toMatchObject({ status: 401 });
    expect(useAuthStore.getState().session).toBeNull();
    await vi.waitFor(() => expect(host.commands()).toEqual(['delete_refresh_token']));
  });
});

describe('endSession', () => {
  it('does nothing when nothing is held', () => {
    useAuthStore.getState().setSession(null);
    host.calls.length = 0;
    endSession();
    expect(host.calls).toEqual([]);
  });
});
