// Sign-in and sign-out against the stand-in, the native token store stubbed at the facade: codes
// by e-mail and phone with the development code, the GitHub device flow's timing under fake
// timers, the derived username and the sign-out sequence.
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { eventually, newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { LoggedRequest } from '../../test-fixtures/cloud/standin';
import { persistRefreshToken } from '../host/sessionCommands';
import { translate } from '../i18n/translate';
import { ToastContext } from '../kit/toastContext';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { requestTokenRefresh, startGithubDevice } from './authEndpoints';
import { pollGithubDeviceFlow } from './githubDevicePolling';
import type { AuthSession } from './records';
import { getAccessToken } from './session';
import { completeSignIn, signOut } from './signIn';
import { useAuthForm } from './useAuthForm';
import { useAuthStore } from './useAuthStore';

vi.mock('../host/sessionCommands', () => ({ persistRefreshToken: vi.fn(), readStoredRefreshToken: vi.fn(async () => null) }));
const stored = vi.mocked(persistRefreshToken);

const zh = (key: Parameters<typeof translate>[1]) => translate('zh-CN', key);
const unique = () => Math.random().toString(36).slice(2, 10);
const wrapper = ({ children }: { children: ReactNode }) => (
  <ToastContext.Provider value={{ showToast: () => 0, dismissToast: () => undefined }}>{children}</ToastContext.Provider>
);

async function logged(filter: (entry: LoggedRequest) => boolean): Promise<LoggedRequest[]> {
  return (await standinControl().requests()).filter(filter);
}

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(() => {
  stored.mockReset().mockResolvedValue(undefined);
  useAuthStore.getState().setSession(null);
});

afterEach(() => {
  vi.useRealTimers();
  useAuthStore.getState().setSession(null);
});

describe('signing in with a code', () => {
  it('sends an e-mail trimmed and lower-cased, shows the development code, and signs in with a derived username', async () => {
    const mailbox = `ada${unique()}`;
    const authenticated = vi.fn();
    const { result } = renderHook(() => useAuthForm(authenticated), { wrapper });
    act(() => result.current.setChannel('email'));
    act(() => result.current.setTarget(`  ${mailbox.toUpperCase()}@Example.COM `));
    await act(() => result.current.sendCode());
    const [request] = await logged((e) => e.path === '/v1/auth/verification-code' && JSON.stringify(e.body).includes(mailbox));
    expect(request?.body).toEqual({ channel: 'email', target: `${mailbox}@example.com` });
    expect(result.current.developmentCode).toMatch(/^\d{6}$/);
    expect(result.current.code).toBe(result.current.developmentCode);
    expect(result.current.countdown).toBe(60);

    await act(() => result.current.submit());
    const session = useAuthStore.getState().session as AuthSession;
    expect(session.user.email).toBe(`${mailbox}@example.com`);
    expect(session.user.username).toBe(mailbox);
    expect(authenticated).toHaveBeenCalledTimes(1);
    expect(result.current.code).toBe('');
    expect(result.current.developmentCode).toBeNull();
    // The refresh token was stored before the username request went out with the new bearer.
    expect(stored).toHaveBeenCalledWith(session.refreshToken);
    expect((await requestsWithToken(getAccessToken() as string)).map((e) => [e.method, e.path, e.body])).toEqual([
      ['PATCH', '/v1/auth/me/username', { username: mailbox }],
    ]);
  });

  it('prefixes a phone number with the chosen dial code unless it brings its own', async () => {
    const digits = String(Date.now()).slice(-8);
    const { result } = renderHook(() => useAuthForm(() => undefined), { wrapper });
    act(() => result.current.setDialCode('+44'));
    act(() => result.current.setTarget(` (7${digits.slice(0, 3)}) ${digits.slice(3)}-9 `));
    await act(() => result.current.sendCode());
    act(() => result.current.setTarget(`+1 ${digits}`));
    act(() => result.current.setCode(''));
    // The countdown holds the button; a fresh form sends the second one.
    const second = renderHook(() => useAuthForm(() => undefined), { wrapper });
    act(() => second.result.current.setTarget(`+1 ${digits}`));
    await act(() => second.result.current.sendCode());
    const sent = (await logged((e) => e.path === '/v1/auth/verification-code' && JSON.stringify(e.body).includes(digits))).map((e) => (e.body as { target: string }).target);
    expect(sent).toEqual([`+447${digits}9`, `+1${digits}`]);
  });

  it('sends nothing for an invalid target or code and names the problem', async () => {
    const { result } = renderHook(() => useAuthForm(() => undefined), { wrapper });
    act(() => result.current.setChannel('email'));
    act(() => result.current.setTarget('not-an-address'));
    await act(() => result.current.sendCode());
    await act(() => result.current.submit());
    expect(result.current.targetError).toBe(zh('profile.invalidEmail'));
    expect(result.current.codeError).toBe(zh('profile.invalidVerificationCode'));
    act(() => result.current.setCode('12a34 5678'));
    expect(result.current.code).toBe('123456');
    expect(await logged((e) => JSON.stringify(e.body ?? '').includes('not-an-address'))).toEqual([]);
  });

  it('counts the resend wait down every second', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { result } = renderHook(() => useAuthForm(() => undefined), { wrapper });
    act(() => result.current.setChannel('email'));
    act(() => result.current.setTarget(`c${unique()}@example.com`));
    await act(() => result.current.sendCode());
    expect(result.current.countdown).toBe(60);
    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(result.current.countdown).toBe(60);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.countdown).toBe(59);
    act(() => result.current.setChannel('phone'));
    expect([result.current.countdown, result.current.target, result.current.developmentCode]).toEqual([0, '', null]);
  });

  it('stays signed out with the service message after a wrong code, and after a failed token store', async () => {
    const { result } = renderHook(() => useAuthForm(() => undefined), { wrapper });
    act(() => result.current.setChannel('email'));
    act(() => result.current.setTarget(`w${unique()}@example.com`));
    await act(() => result.current.sendCode());
    const right = result.current.code;
    act(() => result.current.setCode(right === '000000' ? '111111' : '000000'));
    await act(() => result.current.submit());
    expect(result.current.error).toBe('verification code is wrong or expired');
    expect(useAuthStore.getState().session).toBeNull();

    stored.mockRejectedValueOnce('本地会话凭据写入失败: locked');
    act(() => result.current.setCode(right));
    await act(() => result.current.submit());
    expect(result.current.error).toBe(zh('profile.codeLoginFailed'));
    expect(useAuthStore.getState().session).toBeNull();
    expect(getAccessToken()).toBeNull();
  });

  it('keeps an existing username and signs in without renaming', async () => {
    const user = await newSignedInUser('Already named');
    await completeSignIn({ ...user.session }, useAuthStore.getState().setSession);
    expect(useAuthStore.getState().session?.user.username).toBe('Already named');
    expect(await requestsWithToken(user.session.accessToken)).toEqual([]);
  });

  it('signs in without a username when renaming fails', async () => {
    const { users } = await standinControl().seed({ users: [{ githubLogin: 'octo' }] });
    const session = await standinControl().session((users[0] as { id: string }).id);
    await standinControl().fault({ path: '/v1/auth/me/username', bearer: session.accessToken, status: 500 });
    await completeSignIn({ ...session }, useAuthStore.getState().setSession);
    expect(useAuthStore.getState().session?.user.username).toBe('');
    expect(getAccessToken()).toBe(session.accessToken);
  });
});

describe('the GitHub device flow', () => {
  async function realFlow() {
    const start = await startGithubDevice();
    return { ...start };
  }
  const pollsOf = (deviceCode: string) => logged((e) => e.path === '/v1/auth/github/device/session' && (e.body as { deviceCode?: string })?.deviceCode === deviceCode);

  function watch(flow: Awaited<ReturnType<typeof realFlow>>, startedAt = Date.now()) {
    const events: string[] = [];
    const end = pollGithubDeviceFlow(flow, startedAt, {
      onComplete: async (session) => void events.push(`complete ${session.user.id}`),
      onExpired: () => events.push('expired'),
      onFailed: (error) => events.push(`failed ${(error as Error).message}`),
    });
    return { events, end };
  }

  async function tick(ms: number, deviceCode: string, polls: number) {
    await vi.advanceTimersByTimeAsync(ms);
    await eventually(async () => (await pollsOf(deviceCode)).length >= polls);
    for (let turn = 0; turn < 20; turn += 1) await vi.advanceTimersByTimeAsync(0);
    return (await pollsOf(deviceCode)).length;
  }

  it('polls every second when the interval is 0, then at the interval an answer asks for', async () => {
    const flow = { ...(await realFlow()), interval: 0 };
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await standinControl().fault({ path: '/v1/auth/github/device/session', bodyIncludes: flow.deviceCode, status: 200, body: { status: 'pending', retryAfterSeconds: 10 } });
    const { events, end } = watch(flow);
    expect(await tick(999, flow.deviceCode, 0)).toBe(0);
    expect(await tick(1, flow.deviceCode, 1)).toBe(1);
    expect(await tick(9999, flow.deviceCode, 1)).toBe(1);
    expect(await tick(1, flow.deviceCode, 2)).toBe(2);
    // The stand-in's own pending answer asks for 5 s.
    expect(await tick(5000, flow.deviceCode, 3)).toBe(3);
    end();
    await vi.advanceTimersByTimeAsync(60000);
    expect((await pollsOf(flow.deviceCode)).length).toBe(3);
    expect(events).toEqual([]);
  });

  it('shows the expiry text without a request when the first poll comes at the deadline', async () => {
    const flow = { ...(await realFlow()), interval: 5, expiresIn: 5 };
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    const { events } = watch(flow);
    await vi.advanceTimersByTimeAsync(5000);
    expect(events).toEqual(['expired']);
    expect(await pollsOf(flow.deviceCode)).toEqual([]);
  });

  it('completes with the session once the user has authorised, and fails on a refused poll', async () => {
    const { users } = await standinControl().seed({ users: [{ githubLogin: 'octocat' }] });
    const flow = await realFlow();
    await standinControl().authorizeGithub(flow.userCode, (users[0] as { id: string }).id);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const done = watch(flow);
    await tick(5000, flow.deviceCode, 1);
    expect(done.events).toEqual([`complete ${(users[0] as { id: string }).id}`]);

    const refused = await realFlow();
    await standinControl().fault({ path: '/v1/auth/github/device/session', bodyIncludes: refused.deviceCode, status: 500, body: { message: 'github down' } });
    const failing = watch(refused);
    await tick(5000, refused.deviceCode, 1);
    expect(failing.events).toEqual(['failed github down']);
  });
});

describe('signOut', () => {
  it('revokes without a bearer, deletes the stored token and signs out, also when the revocation fails', async () => {
    for (const revocationFails of [false, true]) {
      const user = await newSignedInUser('leaving');
      useAuthStore.getState().setSession({ ...user.session });
      if (revocationFails) await standinControl().fault({ path: '/v1/auth/revoke', bodyIncludes: user.session.refreshToken, status: 500 });
      stored.mockClear();
      signOut();
      expect(useAuthStore.getState().session).toBeNull();
      expect(getAccessToken()).toBeNull();
      expect(stored).toHaveBeenCalledWith(null);
      const [revoke] = await eventually(async () => {
        const found = await logged((e) => e.path === '/v1/auth/revoke' && (e.body as { refreshToken?: string })?.refreshToken === user.session.refreshToken);
        return found.length > 0 && found;
      });
      expect(revoke?.headers.authorization).toBeUndefined();
      // A revoked refresh token renews nothing any more.
      const renewal = await requestTokenRefresh(user.session.refreshToken).then(() => 200, (e: { status: number }) => e.status);
      expect(renewal).toBe(revocationFails ? 200 : 401);
    }
  });

  it('sends no revocation for a session without a refresh token', async () => {
    const user = await newSignedInUser('restored');
    const { refreshToken: _dropped, ...restored } = user.session;
    useAuthStore.getState().setSession(restored as AuthSession);
    signOut();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await logged((e) => e.path === '/v1/auth/revoke' && (e.body as { refreshToken?: string })?.refreshToken === user.session.refreshToken)).toEqual([]);
    expect(useAuthStore.getState().session).toBeNull();
  });
});
