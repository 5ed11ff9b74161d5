// The sign-in dialog on the stand-in: the e-mail completions by keyboard, the development code
// notice, signing in, field errors, and the GitHub waiting dialog.
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { standinUrl } from '../../../test-fixtures/cloud/standin';
import { replaceApiBaseUrlPoolForTests } from '../../cloud/apiClient';
import { useAuthStore } from '../../cloud/useAuthStore';
import { copyText } from '../../app/copyText';
import { translate } from '../../i18n/translate';
import { ToastProvider } from '../../kit/ToastProvider';
import { AuthDialog } from './AuthDialog';

vi.mock('../../host/sessionCommands', () => ({ persistRefreshToken: vi.fn(async () => undefined), readStoredRefreshToken: vi.fn(async () => null) }));
vi.mock('../../cloud/openExternalUrl', () => ({ openExternalUrl: vi.fn(async () => undefined) }));
vi.mock('../../app/copyText', () => ({ copyText: vi.fn(async () => undefined) }));

const zh = (key: Parameters<typeof translate>[1], params?: Record<string, string>) => translate('zh-CN', key, params);

function open(onClose = vi.fn(), onAuthenticated = vi.fn()) {
  render(
    <ToastProvider>
      <AuthDialog open onClose={onClose} onAuthenticated={onAuthenticated} />
    </ToastProvider>,
  );
  return { onClose, onAuthenticated, dialog: screen.getByRole('dialog', { name: zh('profile.unifiedLoginTitle') }) };
}

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(() => {
  useAuthStore.getState().setSession(null);
});

afterEach(() => {
  useAuthStore.getState().setSession(null);
});

describe('AuthDialog', () => {
  it('completes an e-mail by keyboard, fills in the development code and signs in', async () => {
    const user = userEvent.setup();
    const { onClose, onAuthenticated, dialog } = open();
    await user.click(within(dialog).getByRole('button', { name: zh('authDialog.emailLogin') }));
    const email = within(dialog).getByRole('combobox', { name: zh('profile.email') });
    const mailbox = `dlg${Date.now()}`;
    await user.type(email, `${mailbox}@out`);
    const list = within(dialog).getByRole('listbox', { name: zh('profile.email') });
    expect(within(list).getAllByRole('option').map((o) => o.textContent)).toEqual([`${mailbox}@outlook.com`]);
    await user.keyboard('{Enter}');
    expect(email).toHaveProperty('value', `${mailbox}@outlook.com`);
    expect(list.hidden).toBe(true);
    await user.click(within(dialog).getByRole('button', { name: zh('profile.sendCode') }));
    const notice = await within(dialog).findByRole('status', {}, { timeout: 5000 });
    const code = within(dialog).getByRole('textbox', { name: zh('profile.verificationCode') }) as HTMLInputElement;
    expect(code.value).toMatch(/^\d{6}$/);
    expect(notice.textContent).toContain(zh('profile.developmentCodeDescription', { code: code.value }));
    expect(within(dialog).getByRole('button', { name: zh('profile.resendCountdown', { seconds: '60' }) })).toHaveProperty('disabled', true);
    await user.click(within(dialog).getByRole('button', { name: zh('authDialog.loginNow') }));
    await vi.waitFor(() => expect(onAuthenticated).toHaveBeenCalledTimes(1), { timeout: 5000 });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(useAuthStore.getState().session?.user.email).toBe(`${mailbox}@outlook.com`);
  });

  it('closes only the completion list on Escape and moves through it with the arrows', async () => {
    const user = userEvent.setup();
    const { onClose, dialog } = open();
    await user.click(within(dialog).getByRole('button', { name: zh('authDialog.emailLogin') }));
    const email = within(dialog).getByRole('combobox', { name: zh('profile.email') });
    await user.type(email, 'ada');
    await user.keyboard('{ArrowUp}');
    const options = within(dialog).getAllByRole('option');
    expect(options.at(-1)?.getAttribute('aria-selected')).toBe('true');
    expect(email.getAttribute('aria-activedescendant')).toBe(options.at(-1)?.id);
    await user.keyboard('{ArrowDown}');
    expect(options[0]?.getAttribute('aria-selected')).toBe('true');
    await user.keyboard('{Escape}');
    expect(email.getAttribute('aria-expanded')).toBe('false');
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows field errors after a send or submit and sends nothing', async () => {
    const user = userEvent.setup();
    const { dialog } = open();
    const phone = within(dialog).getByRole('textbox', { name: zh('profile.phone') });
    await user.type(phone, '12345');
    expect(within(dialog).queryByText(zh('profile.invalidPhone'))).toBeNull();
    await user.click(within(dialog).getByRole('button', { name: zh('authDialog.loginNow') }));
    expect(within(dialog).getByText(zh('profile.invalidPhone'))).toBeTruthy();
    expect(within(dialog).getByText(zh('profile.invalidVerificationCode'))).toBeTruthy();
  });

  it('shows the GitHub code to copy while the flow runs, and ends the flow when that dialog closes', async () => {
    const user = userEvent.setup();
    const { dialog } = open();
    await user.click(within(dialog).getByRole('button', { name: zh('authDialog.githubLogin') }));
    const waiting = await screen.findByRole('dialog', { name: zh('profile.githubWaitingTitle') }, { timeout: 5000 });
    const code = within(waiting).getByRole('button', { name: /^[0-9A-F]{4}-[0-9A-F]{4}$/ });
    expect(within(dialog).getByRole('button', { name: zh('authDialog.githubLogin') })).toHaveProperty('disabled', true);
    code.focus();
    await user.keyboard('{Enter}');
    expect(copyText).toHaveBeenCalledWith(code.textContent);
    expect(await screen.findByText(zh('profile.githubCodeCopied'), {}, { timeout: 5000 })).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: zh('profile.githubWaitingTitle') })).toBeNull();
    expect(screen.getByRole('dialog', { name: zh('profile.unifiedLoginTitle') })).toBeTruthy();
    expect(within(dialog).getByRole('button', { name: zh('authDialog.githubLogin') })).toHaveProperty('disabled', false);
  });
});
