import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/operations/appOperations', () => ({
  getAppVersion: vi.fn(async () => '0.6.6'),
  isAutostartEnabled: vi.fn(async () => false),
  enableAutostart: vi.fn(async () => undefined),
  disableAutostart: vi.fn(async () => undefined),
}));
vi.mock('../../host/operations/dialogOperations', () => ({ openFolderDialog: vi.fn() }));
vi.mock('../../app/updates/updateSettings', () => import('../../../test-fixtures/updates/updateStubs'));
vi.mock('../../host/appCommands', () => import('../../../test-fixtures/updates/updateStubs'));
vi.mock('../../host/scanCommands', () => ({
  canonicalizeScanSourcePath: vi.fn(async (path: string) => {
    if (path.endsWith('.txt')) throw '扫描路径不是目录';
    return path.replace(/\/+$/, '');
  }),
}));

import { releaseSource, resetUpdateStubs } from '../../../test-fixtures/updates/updateStubs';
import { pendingUpdateKey } from '../../app/updates/pendingUpdate';
import { downloadSignedAppUpdate, fetchAppRelease, installSignedAppUpdate } from '../../host/appCommands';
import { disableAutostart, enableAutostart, isAutostartEnabled } from '../../host/operations/appOperations';
import { openFolderDialog } from '../../host/operations/dialogOperations';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';
import { useSettingsStore } from '../../stores/useSettingsStore';
import { useUpdateStore } from '../../stores/useUpdateStore';
import { SettingsPage } from './SettingsPage';

function renderPage() {
  return render(
    <LocaleContext.Provider value="en-US">
      <ToastProvider>
        <SettingsPage />
      </ToastProvider>
    </LocaleContext.Provider>,
  );
}

function autoStartSwitch(): HTMLElement {
  return screen.getByRole('switch', { name: 'Start on boot' });
}

beforeEach(() => {
  localStorage.clear();
  resetUpdateStubs();
  releaseSource.url = '';
  useUpdateStore.setState({ readyUpdate: null, status: 'idle', downloadingVersion: null, restored: false, dismissedVersion: null });
  useSettingsStore.setState({ theme: 'light', autoStart: true, autoCheckUpdate: true, autoInstallUpdate: false });
  useSettingsStore.getState().setScanSources([]);
});
afterEach(() => {
  delete window.__VELMOR_IPC__;
});

describe('SettingsPage', () => {
  it('sets the theme from its three options', () => {
    renderPage();
    const dark = screen.getByRole('button', { name: 'Dark' });
    fireEvent.click(dark);
    expect(useSettingsStore.getState().theme).toBe('dark');
    expect(dark).toHaveProperty('ariaPressed', 'true');
    expect(screen.getByRole('button', { name: 'Light' })).toHaveProperty('ariaPressed', 'false');
  });

  it('outside the desktop host the switch changes only the stored preference', async () => {
    renderPage();
    expect(autoStartSwitch()).toHaveProperty('ariaChecked', 'true');
    fireEvent.click(autoStartSwitch());
    await waitFor(() => expect(useSettingsStore.getState().autoStart).toBe(false));
    expect(isAutostartEnabled).not.toHaveBeenCalled();
    expect(disableAutostart).not.toHaveBeenCalled();
  });

  it('inside the host shows the system state, and puts the switch back when a change fails', async () => {
    window.__VELMOR_IPC__ = { invoke: vi.fn() };
    vi.mocked(enableAutostart).mockRejectedValueOnce('permission denied');
    renderPage();
    await waitFor(() => expect(autoStartSwitch()).toHaveProperty('ariaChecked', 'false'));
    await waitFor(() => expect(autoStartSwitch()).toHaveProperty('disabled', false));
    fireEvent.click(autoStartSwitch());
    await screen.findByRole('alert');
    expect(screen.getByRole('alert').textContent).toBe(
      'Could not change the start-on-boot setting. Check system permissions and try again.',
    );
    expect(autoStartSwitch()).toHaveProperty('ariaChecked', 'false');
    expect(useSettingsStore.getState().autoStart).toBe(false);
    fireEvent.click(autoStartSwitch());
    await waitFor(() => expect(autoStartSwitch()).toHaveProperty('ariaChecked', 'true'));
    expect(enableAutostart).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('adds a project folder, refuses an overlapping one and a file, and removes it', async () => {
    renderPage();
    expect(screen.getByText('No projects added')).toBeTruthy();
    const add = screen.getByRole('button', { name: 'Add project' });
    vi.mocked(openFolderDialog).mockResolvedValueOnce('/work/app/');
    fireEvent.click(add);
    await screen.findByText('/work/app', {}, { timeout: 5000 });
    expect(screen.getByText('app')).toBeTruthy();
    expect(await screen.findByText('Project added. Device Skills are being refreshed.', {}, { timeout: 5000 })).toBeTruthy();

    vi.mocked(openFolderDialog).mockResolvedValueOnce('/work/app/src');
    fireEvent.click(add);
    expect((await screen.findByRole('alert', {}, { timeout: 5000 })).textContent).toBe(
      'This project overlaps a project already added.',
    );

    vi.mocked(openFolderDialog).mockResolvedValueOnce('/work/notes.txt');
    fireEvent.click(add);
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe(
        'Could not add this folder. Check that it exists and Velmor has permission to access it.',
      ),
      { timeout: 5000 },
    );
    expect(useSettingsStore.getState().scanSources).toEqual([{ kind: 'project', path: '/work/app' }]);

    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(useSettingsStore.getState().scanSources).toEqual([]);
    expect(await screen.findByText('Project removed. Device Skills are being refreshed.', {}, { timeout: 5000 })).toBeTruthy();
  });

  it('shows the version and the idle hint, and the check failure of a build without a release source', async () => {
    renderPage();
    expect(await screen.findByText('v0.6.6')).toBeTruthy();
    expect(screen.getByText('Click “Check for updates” to check for updates now.')).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    });
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toBe('Update action incomplete当前构建未配置公开更新源');
  });

  describe('with a release source', () => {
    const manifestUrl = 'https://download.velmor.app/v0.7.0/latest.json';
    beforeEach(() => {
      releaseSource.url = 'https://download.velmor.app/release.json';
      vi.mocked(fetchAppRelease).mockResolvedValue({
        tag_name: 'v0.7.0',
        html_url: 'https://download.velmor.app/releases/0.7.0',
        body: 'Faster scans',
        assets: [{ name: 'latest.json', browser_download_url: manifestUrl }],
      });
    });

    it('opens the release notes at once when the found version is already downloaded', async () => {
      localStorage.setItem(
        pendingUpdateKey,
        JSON.stringify({ schema: 2, version: '0.7.0', releaseNotes: 'Faster scans', manifestUrl, filePath: '/p', downloadedAt: 1, attemptCount: 0, lastAttemptAt: null }),
      );
      renderPage();
      await act(async () => {
        fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
      });
      expect(await screen.findByRole('dialog', { name: "What's new in Velmor v0.7.0" })).toBeTruthy();
      expect(screen.getByText('v0.7.0 is downloaded and ready to install.')).toBeTruthy();
      expect(downloadSignedAppUpdate).not.toHaveBeenCalled();
    });

    it('a check while a scheduled download runs does nothing', async () => {
      useUpdateStore.setState({ status: 'downloading', downloadingVersion: '0.7.0' });
      renderPage();
      await act(async () => {
        fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
      });
      expect(fetchAppRelease).not.toHaveBeenCalled();
      expect(screen.queryByRole('alert')).toBeNull();
      expect(screen.getByText('Downloading v0.7.0 in the background…')).toBeTruthy();
    });

    it('a failed install closes the notes and shows the failure under the updates', async () => {
      vi.mocked(downloadSignedAppUpdate).mockResolvedValue({ version: '0.7.0', filePath: '/p', size: 1 });
      vi.mocked(installSignedAppUpdate).mockRejectedValue('签名更新安装失败: denied');
      renderPage();
      await act(async () => {
        fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
      });
      const dialog = await screen.findByRole('dialog');
      await act(async () => {
        fireEvent.click(within(dialog).getByRole('button', { name: 'Restart and upgrade' }));
      });
      expect(screen.queryByRole('dialog')).toBeNull();
      expect((await screen.findByRole('alert')).textContent).toBe(
        'Update action incompleteCould not install the update. Try again later or use the manual installer.',
      );
    });
  });

  it('disables auto-install while auto-check is off, keeping its value', () => {
    useSettingsStore.setState({ autoInstallUpdate: true });
    renderPage();
    fireEvent.click(screen.getByRole('switch', { name: 'Auto-check for updates' }));
    const install = screen.getByRole('switch', { name: 'Auto-install updates' });
    expect(install).toHaveProperty('disabled', true);
    expect(install).toHaveProperty('ariaChecked', 'true');
    expect(useSettingsStore.getState().autoInstallUpdate).toBe(true);
  });
});
