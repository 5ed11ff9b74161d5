// The update notice in the shell: the check schedule it keeps, the ready bar and the release
// notes, against a stubbed native side.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./updateSettings', () => import('../../../test-fixtures/updates/updateStubs'));
vi.mock('../../host/appCommands', () => import('../../../test-fixtures/updates/updateStubs'));
vi.mock('../../host/operations/appOperations', () => ({ getAppVersion: vi.fn(async () => '0.6.6') }));

import { releaseSource, resetUpdateStubs } from '../../../test-fixtures/updates/updateStubs';
import { fetchAppRelease, installSignedAppUpdate } from '../../host/appCommands';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';
import { useSettingsStore } from '../../stores/useSettingsStore';
import { useUpdateStore } from '../../stores/useUpdateStore';
import { AppUpdateNotice } from './AppUpdateNotice';
import { pendingUpdateKey } from './pendingUpdate';
import { lastSuccessfulCheckKey } from './updateSchedule';

const now = 1_800_000_000_000;
const hour = 3_600_000;
const manifestUrl = 'https://download.velmor.app/v0.7.0/latest.json';

function showNotice() {
  return render(
    <LocaleContext.Provider value="en-US">
      <ToastProvider>
        <AppUpdateNotice />
      </ToastProvider>
    </LocaleContext.Provider>,
  );
}

function storePending() {
  const record = { schema: 2, version: '0.7.0', releaseNotes: 'Faster scans\nFewer clicks', manifestUrl, filePath: '/p', downloadedAt: now, attemptCount: 0, lastAttemptAt: null };
  localStorage.setItem(pendingUpdateKey, JSON.stringify(record));
}

beforeEach(() => {
  resetUpdateStubs();
  localStorage.clear();
  useUpdateStore.setState({ readyUpdate: null, status: 'idle', downloadingVersion: null, restored: false, dismissedVersion: null });
  useSettingsStore.setState({ autoCheckUpdate: true, autoInstallUpdate: false });
  // No newer release: a check downloads nothing.
  vi.mocked(fetchAppRelease).mockResolvedValue({ tag_name: '0.6.6', html_url: 'https://download.velmor.app/r', assets: [] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the check schedule', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(now);
  });

  it('checks first when six hours have passed since the last success, then every six hours', async () => {
    localStorage.setItem(lastSuccessfulCheckKey, String(now - 2 * hour));
    showNotice();
    await act(() => vi.advanceTimersByTimeAsync(4 * hour - 1));
    expect(fetchAppRelease).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fetchAppRelease).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(6 * hour));
    expect(fetchAppRelease).toHaveBeenCalledTimes(2);
  });

  it('keeps checking after a failed check', async () => {
    vi.mocked(fetchAppRelease).mockRejectedValueOnce('更新源检查失败: reset');
    showNotice();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    await act(() => vi.advanceTimersByTimeAsync(6 * hour));
    expect(fetchAppRelease).toHaveBeenCalledTimes(2);
  });

  it('stops while automatic checks are off and starts over from the stored time when they are on again', async () => {
    showNotice();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(fetchAppRelease).toHaveBeenCalledTimes(1);
    act(() => useSettingsStore.setState({ autoCheckUpdate: false }));
    await act(() => vi.advanceTimersByTimeAsync(12 * hour));
    expect(fetchAppRelease).toHaveBeenCalledTimes(1);
    // The last success is now 12 hours old: the next check waits only the minimum.
    act(() => useSettingsStore.setState({ autoCheckUpdate: true }));
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(fetchAppRelease).toHaveBeenCalledTimes(2);
  });

  it('never checks in a build without a release source, nor after unmounting', async () => {
    releaseSource.url = '';
    const first = showNotice();
    await act(() => vi.advanceTimersByTimeAsync(7 * hour));
    first.unmount();
    resetUpdateStubs();
    showNotice().unmount();
    await act(() => vi.advanceTimersByTimeAsync(7 * hour));
    expect(fetchAppRelease).not.toHaveBeenCalled();
  });
});

describe('the ready bar and the release notes', () => {
  it('offers a downloaded update restored at start and shows its notes with their line breaks', async () => {
    storePending();
    showNotice();
    const bar = await screen.findByRole('status');
    expect(bar.className).toBe('update-ready-bar');
    expect(bar.getAttribute('aria-atomic')).toBe('true');
    expect(within(bar).getByText('New version v0.7.0 is ready')).toBeTruthy();
    fireEvent.click(within(bar).getByRole('button', { name: 'Release notes' }));
    const dialog = screen.getByRole('dialog', { name: "What's new in Velmor v0.7.0" });
    expect(dialog.querySelector('.update-release-notes-dialog__body')?.textContent).toBe('Faster scans\nFewer clicks');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('cannot be closed while installing; a failed upgrade closes it and tells the user', async () => {
    storePending();
    let fail: (reason: string) => void = () => undefined;
    vi.mocked(installSignedAppUpdate).mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    showNotice();
    fireEvent.click(await screen.findByRole('button', { name: 'Release notes' }));
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Restart and upgrade' }));
    expect(installSignedAppUpdate).toHaveBeenCalledWith(manifestUrl, '0.7.0');
    expect(within(dialog).getByRole('button', { name: 'Close' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBe(dialog);

    await act(async () => fail('签名更新安装失败: denied'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('The upgrade could not start. Quit the app manually and open it again.')).toBeTruthy();
    expect(screen.queryByText('New version v0.7.0 is ready')).toBeNull();
    expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
  });

  it('hides the bar for this run when closed, keeping the record', async () => {
    storePending();
    showNotice();
    fireEvent.click(await screen.findByRole('button', { name: 'Close dialog' }));
    expect(screen.queryByText('New version v0.7.0 is ready')).toBeNull();
    expect(localStorage.getItem(pendingUpdateKey)).not.toBeNull();
  });
});
