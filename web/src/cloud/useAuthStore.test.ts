// The persisted session: "velmor-auth" version 2 holds no token, older records lose theirs, and a
// restart restores the user as signed in and renews through the native store on the first 401.
import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeHost, removeFakeHost } from '../../test-fixtures/cloud/fakeHost';
import type { FakeHost } from '../../test-fixtures/cloud/fakeHost';
import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';

let user: SignedInUser;
let host: FakeHost;

// A fresh interface load: new modules, reading what local storage holds now.
async function restart() {
  vi.resetModules();
  const store = await import('./useAuthStore');
  const client = await import('./apiClient');
  client.replaceApiBaseUrlPoolForTests([standinUrl()]);
  return { ...store, ...(await import('./workspaceEndpoints')), ...(await import('./useRefreshTokenRestore')) };
}

const stored = () => JSON.parse(localStorage.getItem('velmor-auth') as string) as { state: { session: Record<string, unknown> | null }; version: number };

beforeEach(async () => {
  localStorage.clear();
  user = await newSignedInUser('restorer');
  host = installFakeHost(user.session.refreshToken);
});

afterEach(() => {
  removeFakeHost();
});

describe('persisted session', () => {
  it('is written as version 2 without either token, keeping the other keys', async () => {
    const { useAuthStore } = await restart();
    useAuthStore.getState().setSession({ ...user.session, plan: 'pro' });
    expect(stored()).toEqual({
      state: { session: { expiresAt: user.session.expiresAt, user: user.session.user, plan: 'pro' } },
      version: 2,
    });
    expect(useAuthStore.getState().session?.accessToken).toBe(user.session.accessToken);
    useAuthStore.getState().setSession(null);
    expect(stored().state.session).toBeNull();
  });

  it('drops the tokens of an older record and of a current one when restoring', async () => {
    for (const version of [1, 2]) {
      localStorage.setItem('velmor-auth', JSON.stringify({ state: { session: { ...user.session } }, version }));
      const { useAuthStore } = await restart();
      const session = useAuthStore.getState().session as Record<string, unknown>;
      expect(session).toEqual({ expiresAt: user.session.expiresAt, user: user.session.user });
      expect('refreshToken' in session || 'accessToken' in session).toBe(false);
    }
  });

  it('restores a damaged record as signed out', async () => {
    for (const item of ['{"state":{"session":{"expiresAt":"x"}},"version":2}', '{"state":{"session":"ada"},"version":2}', 'not json']) {
      localStorage.setItem('velmor-auth', item);
      const { useAuthStore } = await restart();
      expect(useAuthStore.getState().session, item).toBeNull();
    }
  });

  it('shows the user signed in after a restart and renews once on the first 401', async () => {
    localStorage.setItem('velmor-auth', JSON.stringify({ state: { session: { expiresAt: user.session.expiresAt, user: user.session.user } }, version: 2 }));
    const { useAuthStore, listWorkspaces } = await restart();
    expect(useAuthStore.getState().session?.user.id).toBe(user.id);
    const before = (await standinControl().requests()).length;
    const spaces = await listWorkspaces();
    expect(spaces.map((s) => s.id)).toContain(user.personalWorkspaceId);
    const log = (await standinControl().requests()).slice(before);
    const mine = log.filter((e) => e.path === '/v1/workspaces' || (e.body as { refreshToken?: string } | null)?.refreshToken === user.session.refreshToken);
    expect(mine.map((e) => [e.method, e.path, e.headers.authorization === undefined])).toEqual([
      ['GET', '/v1/workspaces', true],
      ['POST', '/v1/auth/refresh', true],
      ['GET', '/v1/workspaces', false],
    ]);
    const renewed = useAuthStore.getState().session;
    expect(renewed?.refreshToken).toBe(host.storedToken);
    expect(await requestsWithToken(renewed?.accessToken as string)).toHaveLength(1);
    expect(stored().state.session).not.toHaveProperty('accessToken');
  });
});

describe('useRefreshTokenRestore', () => {
  it('reads the stored refresh token into a restored session', async () => {
    localStorage.setItem('velmor-auth', JSON.stringify({ state: { session: { expiresAt: user.session.expiresAt, user: user.session.user } }, version: 2 }));
    const { useAuthStore, useRefreshTokenRestore } = await restart();
    renderHook(() => useRefreshTokenRestore());
    await waitFor(() => expect(useAuthStore.getState().session?.refreshToken).toBe(user.session.refreshToken));
    expect(host.commands()).toEqual(['load_refresh_token']);
    expect(stored().state.session).not.toHaveProperty('refreshToken');
  });

  it('leaves a restored session alone when the native store holds no token', async () => {
    host.storedToken = null;
    localStorage.setItem('velmor-auth', JSON.stringify({ state: { session: { expiresAt: user.session.expiresAt, user: user.session.user } }, version: 2 }));
    const { useAuthStore, useRefreshTokenRestore } = await restart();
    renderHook(() => useRefreshTokenRestore());
    await waitFor(() => expect(host.commands()).toEqual(['load_refresh_token']));
    expect(useAuthStore.getState().session).not.toHaveProperty('refreshToken');
  });
});
