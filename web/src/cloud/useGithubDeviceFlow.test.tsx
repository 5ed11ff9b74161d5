// The GitHub device flow as the form runs it: the start answer from the stand-in (its times
// shortened where a case needs it), the expiry text without a request, completion into a signed-in
// session, and a failed start.
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import { translate } from '../i18n/translate';
import { ToastContext } from '../kit/toastContext';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { startGithubDevice } from './authEndpoints';
import { openExternalUrl } from './openExternalUrl';
import { useAuthStore } from './useAuthStore';
import { useGithubDeviceFlow } from './useGithubDeviceFlow';

vi.mock('../host/sessionCommands', () => ({ persistRefreshToken: vi.fn(async () => undefined), readStoredRefreshToken: vi.fn(async () => null) }));
vi.mock('./openExternalUrl', () => ({ openExternalUrl: vi.fn(async () => undefined) }));
vi.mock('./authEndpoints', async (original) => {
  const real = await original<typeof import('./authEndpoints')>();
  return { ...real, startGithubDevice: vi.fn(real.startGithubDevice) };
});

const wrapper = ({ children }: { children: ReactNode }) => (
  <ToastContext.Provider value={{ showToast: () => 0, dismissToast: () => undefined }}>{children}</ToastContext.Provider>
);

function setup() {
  let error: string | null = null;
  const authenticated = vi.fn();
  const hook = renderHook(() => useGithubDeviceFlow((text) => (error = text), authenticated), { wrapper });
  return { hook, authenticated, error: () => error };
}

const polls = async (deviceCode: string) =>
  (await standinControl().requests()).filter((e) => e.path === '/v1/auth/github/device/session' && (e.body as { deviceCode?: string })?.deviceCode === deviceCode);

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(() => {
  useAuthStore.getState().setSession(null);
});

afterEach(() => {
  vi.useRealTimers();
  useAuthStore.getState().setSession(null);
});

describe('useGithubDeviceFlow', () => {
  it('opens the verification page and shows the expiry text without polling when the deadline comes first', async () => {
    const real = await vi.importActual<typeof import('./authEndpoints')>('./authEndpoints');
    const start = { ...(await real.startGithubDevice()), interval: 5, expiresIn: 5 };
    vi.mocked(startGithubDevice).mockResolvedValueOnce(start);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { hook, error } = setup();
    await act(() => hook.result.current.start());
    expect(openExternalUrl).toHaveBeenCalledWith(start.verificationUri);
    expect(hook.result.current.flow?.userCode).toBe(start.userCode);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(error()).toBe(translate('zh-CN', 'profile.githubExpired'));
    expect(hook.result.current.flow).toBeNull();
    expect(await polls(start.deviceCode)).toEqual([]);
  });

  it('signs in with the session once the user has authorised', async () => {
    const { users } = await standinControl().seed({ users: [{ githubLogin: 'hubot' }] });
    const userId = (users[0] as { id: string }).id;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { hook, authenticated } = setup();
    await act(() => hook.result.current.start());
    const flow = hook.result.current.flow;
    await standinControl().authorizeGithub(flow?.userCode as string, userId);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    await vi.waitFor(async () => {
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(authenticated).toHaveBeenCalledTimes(1);
    });
    expect(useAuthStore.getState().session?.user).toMatchObject({ id: userId, username: 'hubot' });
    expect(hook.result.current.flow).toBeNull();
  });

  it('shows the GitHub failure text when the flow cannot start', async () => {
    vi.mocked(startGithubDevice).mockRejectedValueOnce('not an error object');
    const { hook, error } = setup();
    await act(() => hook.result.current.start());
    expect(error()).toBe(translate('zh-CN', 'profile.githubFailed'));
    expect(hook.result.current.flow).toBeNull();
    expect(hook.result.current.starting).toBe(false);
  });
});
