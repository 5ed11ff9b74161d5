// Saving a username against the stand-in.
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { translate } from '../i18n/translate';
import { ToastContext } from '../kit/toastContext';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { useAuthStore } from './useAuthStore';
import { useSaveUsername } from './useSaveUsername';

vi.mock('../host/sessionCommands', () => ({ persistRefreshToken: vi.fn(async () => undefined), readStoredRefreshToken: vi.fn(async () => null) }));

let user: SignedInUser;
let toasts: Array<[string, string]>;
const wrapper = ({ children }: { children: ReactNode }) => (
  <ToastContext.Provider value={{ showToast: (message, kind = 'info') => toasts.push([String(message), kind]), dismissToast: () => undefined }}>{children}</ToastContext.Provider>
);
const renames = async () => (await requestsWithToken(user.session.accessToken)).filter((e) => e.path === '/v1/auth/me/username');

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('Ada  Lovelace');
  useAuthStore.getState().setSession({ ...user.session });
  toasts = [];
});

describe('useSaveUsername', () => {
  it('saves the normalised name, updates the session and closes the editor', async () => {
    const close = vi.fn();
    const { result } = renderHook(() => useSaveUsername(close), { wrapper });
    await act(() => result.current.saveUsername('  Countess \t Ada '));
    expect((await renames()).map((e) => e.body)).toEqual([{ username: 'Countess Ada' }]);
    expect(useAuthStore.getState().session?.user.username).toBe('Countess Ada');
    expect(useAuthStore.getState().session?.accessToken).toBe(user.session.accessToken);
    expect(close).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([[translate('zh-CN', 'settings.usernameSaved'), 'success']]);
  });

  it('closes without a request when the name did not change, and refuses an empty one', async () => {
    const close = vi.fn();
    const { result } = renderHook(() => useSaveUsername(close), { wrapper });
    await act(() => result.current.saveUsername(' Ada Lovelace '));
    expect(close).toHaveBeenCalledTimes(1);
    await act(() => result.current.saveUsername('   '));
    expect(toasts).toEqual([[translate('zh-CN', 'settings.usernameRequired'), 'error']]);
    expect(await renames()).toEqual([]);
  });

  it('shows the service message or the fallback when saving fails, and keeps the editor open', async () => {
    const close = vi.fn();
    const { result } = renderHook(() => useSaveUsername(close), { wrapper });
    await standinControl().fault({ path: '/v1/auth/me/username', bearer: user.session.accessToken, status: 400, body: { message: 'name taken' } });
    await act(() => result.current.saveUsername('Other'));
    expect(toasts).toEqual([['name taken', 'error']]);
    expect(close).not.toHaveBeenCalled();
    expect(useAuthStore.getState().session?.user.username).toBe('Ada  Lovelace');
  });

  it('does nothing while signed out', async () => {
    useAuthStore.getState().setSession(null);
    const { result } = renderHook(() => useSaveUsername(() => undefined), { wrapper });
    await act(() => result.current.saveUsername('Name'));
    expect(toasts).toEqual([]);
  });
});
