import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/authEndpoints', () => ({
  updateMyUsername: vi.fn(),
  revokeRefreshToken: vi.fn(async () => undefined),
}));
vi.mock('../../host/sessionCommands', () => ({ persistRefreshToken: vi.fn(async () => undefined) }));

import { revokeRefreshToken, updateMyUsername } from '../../cloud/authEndpoints';
import type { AuthSession, AuthUser } from '../../cloud/records';
import { getAccessToken, setAccessToken, setRefreshToken } from '../../cloud/session';
import { useAuthStore } from '../../cloud/useAuthStore';
import { persistRefreshToken } from '../../host/sessionCommands';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';
import { SettingsUserCard } from './SettingsUserCard';

function user(fields: Partial<AuthUser> = {}): AuthUser {
  return { id: 'u-1', username: 'Ada Lovelace', email: 'ada@example.com', phone: null, githubLogin: null, avatarUrl: null, ...fields };
}

function signIn(fields: Partial<AuthUser> = {}) {
  const session: AuthSession = { accessToken: 'access-1', refreshToken: 'refresh-1', user: user(fields) } as AuthSession;
  setAccessToken('access-1');
  setRefreshToken('refresh-1');
  useAuthStore.getState().setSession(session);
}

function renderCard(onSignIn = vi.fn()) {
  render(
    <LocaleContext.Provider value="en-US">
      <ToastProvider>
        <SettingsUserCard onSignIn={onSignIn} />
      </ToastProvider>
    </LocaleContext.Provider>,
  );
}

const nameInput = () => screen.queryByRole('textbox', { name: 'Username' }) as HTMLInputElement | null;

function openEditor(): HTMLInputElement {
  fireEvent.click(screen.getByRole('button', { name: 'Change username' }));
  const input = nameInput();
  expect(input).not.toBeNull();
  return input as HTMLInputElement;
}

async function typeAndPressEnter(input: HTMLInputElement, text: string) {
  fireEvent.change(input, { target: { value: text } });
  await act(async () => {
    fireEvent.keyDown(input, { key: 'Enter' });
  });
}

beforeEach(() => {
  vi.mocked(updateMyUsername).mockReset();
  vi.mocked(revokeRefreshToken).mockClear();
  vi.mocked(persistRefreshToken).mockClear();
  useAuthStore.getState().setSession(null);
});

describe('SettingsUserCard signed in', () => {
  it.each([
    ['the e-mail address', {}, 'Ada Lovelace', '(ada@example.com)'],
    ['the phone number without an e-mail address', { email: null, phone: '+1 555 0100' }, 'Ada Lovelace', '(+1 555 0100)'],
    ['no bracket when the account id is the shown name', { username: 'ada@example.com' }, 'ada@example.com', null],
    ['the product name when the user has no name at all', { username: '', email: null, phone: null, githubLogin: null }, 'Velmor', null],
  ])('shows the name and %s', (_case, fields, name, accountId) => {
    signIn(fields);
    renderCard();
    expect(document.querySelector('.settings-user-card__name')?.textContent).toBe(name);
    expect(document.querySelector('.settings-user-card__account-id')?.textContent ?? null).toBe(accountId);
    expect(document.querySelector('.settings-user-card__avatar')).not.toBeNull();
    expect(screen.queryByText('Not signed in')).toBeNull();
  });

  it('Enter saves the normalised name through leaving the input; the card and session show it', async () => {
    signIn();
    vi.mocked(updateMyUsername).mockResolvedValueOnce(user({ username: 'Countess Ada' }));
    renderCard();
    const input = openEditor();
    expect(document.activeElement).toBe(input);
    expect(input.value).toBe('Ada Lovelace');
    expect(input.maxLength).toBe(32);
    await typeAndPressEnter(input, '  Countess   Ada ');
    await waitFor(() => expect(nameInput()).toBeNull());
    expect(updateMyUsername).toHaveBeenCalledTimes(1);
    expect(updateMyUsername).toHaveBeenCalledWith('Countess Ada');
    expect(useAuthStore.getState().session?.user.username).toBe('Countess Ada');
    expect(document.querySelector('.settings-user-card__name')?.textContent).toBe('Countess Ada');
    expect(await screen.findByText('Username updated')).toBeTruthy();
  });

  it('Esc closes the editor and the leaving that follows saves nothing', async () => {
    signIn();
    renderCard();
    const input = openEditor();
    fireEvent.change(input, { target: { value: 'Someone Else' } });
    fireEvent.keyDown(input, { key: 'Escape' });
    fireEvent.blur(input);
    await act(async () => undefined);
    expect(nameInput()).toBeNull();
    expect(updateMyUsername).not.toHaveBeenCalled();
    expect(document.querySelector('.settings-user-card__name')?.textContent).toBe('Ada Lovelace');
  });

  it('an unchanged name (after normalising) closes the editor without a request', async () => {
    signIn();
    renderCard();
    await typeAndPressEnter(openEditor(), ' Ada   Lovelace ');
    await waitFor(() => expect(nameInput()).toBeNull());
    expect(updateMyUsername).not.toHaveBeenCalled();
  });

  it.each([
    ['a blank name', '   '],
    ['a name longer than 32 characters', 'x'.repeat(33)],
  ])('%s shows the error toast and keeps the editor open', async (_case, text) => {
    signIn();
    renderCard();
    const input = openEditor();
    // The input refuses typing past 32 characters; a pasted value still reaches the check.
    await typeAndPressEnter(input, text);
    expect(await screen.findByText('Username cannot be empty')).toBeTruthy();
    expect(nameInput()).not.toBeNull();
    expect(updateMyUsername).not.toHaveBeenCalled();
  });

  it('a failed save shows the sanitised failure text and keeps the editor open with the draft', async () => {
    signIn();
    let fail: (reason: unknown) => void = () => undefined;
    vi.mocked(updateMyUsername).mockReturnValueOnce(new Promise((_resolve, reject) => (fail = reject)));
    renderCard();
    const input = openEditor();
    await typeAndPressEnter(input, 'New Name');
    await waitFor(() => expect(nameInput()?.disabled).toBe(true));
    await act(async () => fail(new Error('boom with Bearer abc.def')));
    expect(await screen.findByText('Could not update the username. Please try again.')).toBeTruthy();
    expect(screen.queryByText(/Bearer/)).toBeNull();
    expect(nameInput()?.disabled).toBe(false);
    expect(nameInput()?.value).toBe('New Name');
    expect(useAuthStore.getState().session?.user.username).toBe('Ada Lovelace');
  });

  it('signing out asks first; staying keeps the session, confirming ends it', async () => {
    signIn();
    renderCard();
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    let dialog = await screen.findByRole('dialog', { name: 'Sign out of this account' });
    expect(dialog.textContent).toContain('Signing out ends the current session. Local data will not be affected.');
    fireEvent.click(screen.getByRole('button', { name: 'Stay signed in' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(useAuthStore.getState().session).not.toBeNull();
    expect(revokeRefreshToken).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    dialog = await screen.findByRole('dialog', { name: 'Sign out of this account' });
    const confirm = Array.from(dialog.querySelectorAll('button')).find((b) => b.textContent === 'Sign out') as HTMLButtonElement;
    fireEvent.click(confirm);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(useAuthStore.getState().session).toBeNull();
    expect(revokeRefreshToken).toHaveBeenCalledWith('refresh-1');
    expect(persistRefreshToken).toHaveBeenCalledWith(null);
    expect(getAccessToken()).toBeNull();
    expect(screen.getByText('Not signed in')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Sign in now' })).toBeTruthy();
  });
});

describe('SettingsUserCard signed out', () => {
  it('offers sign-in', () => {
    const onSignIn = vi.fn();
    renderCard(onSignIn);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in now' }));
    expect(onSignIn).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Sign out' })).toBeNull();
  });
});
