// The update store against a stubbed native side: restoring the downloaded update at start,
// checks with their gate, downloads and installs.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../app/updates/updateSettings', () => import('../../test-fixtures/updates/updateStubs'));
vi.mock('../host/appCommands', () => import('../../test-fixtures/updates/updateStubs'));
vi.mock('../host/operations/appOperations', () => ({ getAppVersion: vi.fn() }));

import { resetUpdateStubs } from '../../test-fixtures/updates/updateStubs';
import { pendingUpdateKey } from '../app/updates/pendingUpdate';
import type { PendingAppUpdate } from '../app/updates/pendingUpdate';
import { lastSuccessfulCheckKey } from '../app/updates/updateSchedule';
import {
  clearAppUpdateCache,
  downloadSignedAppUpdate,
  fetchAppRelease,
  installSignedAppUpdate,
  notifyCriticalFailure,
} from '../host/appCommands';
import { getAppVersion } from '../host/operations/appOperations';
import { useSettingsStore } from './useSettingsStore';
import { useUpdateStore } from './useUpdateStore';

const now = 1_800_000_000_000;
const hour = 3_600_000;
const manifestUrl = 'https://download.velmor.app/v0.7.0/latest.json';
const release = (version = 'v0.7.0', assets: unknown[] = [{ name: 'latest.json', browser_download_url: manifestUrl }]) => ({
  tag_name: version,
  html_url: 'https://download.velmor.app/releases',
  body: 'Faster scans',
  assets,
});
const pending = (extra: Partial<PendingAppUpdate> = {}): PendingAppUpdate => ({
  version: '0.7.0',
  releaseNotes: 'Faster scans',
  manifestUrl,
  filePath: '/cache/app-updates/0.7.0/package.bin',
  downloadedAt: now - hour,
  attemptCount: 0,
  lastAttemptAt: null,
  ...extra,
});
const storePending = (record: object) => localStorage.setItem(pendingUpdateKey, JSON.stringify({ schema: 2, ...record }));
const storedPending = () => JSON.parse(localStorage.getItem(pendingUpdateKey) ?? 'null');
const store = () => useUpdateStore.getState();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(now);
  localStorage.clear();
  useUpdateStore.setState({ readyUpdate: null, status: 'idle', downloadingVersion: null, restored: false, dismissedVersion: null });
  useSettingsStore.setState({ locale: 'en-US', autoCheckUpdate: true, autoInstallUpdate: false });
  vi.mocked(getAppVersion).mockReset().mockResolvedValue('0.6.6');
  resetUpdateStubs();
  vi.mocked(fetchAppRelease).mockResolvedValue(release());
  vi.mocked(downloadSignedAppUpdate).mockResolvedValue({ version: '0.7.0', filePath: '/cache/app-updates/0.7.0/package.bin', size: 9 });
  vi.mocked(installSignedAppUpdate).mockResolvedValue(null);
  vi.mocked(notifyCriticalFailure).mockResolvedValue(undefined);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('restoring the downloaded update at start', () => {
  it('removes a record of an older schema and shows no bar', async () => {
    storePending({ ...pending(), schema: 1 });
    await store().restorePendingUpdate();
    expect(store().readyUpdate).toBeNull();
    expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
  });

  it('removes a record of the running version together with the downloaded files', async () => {
    storePending(pending({ version: '0.6.6' }));
    await store().restorePendingUpdate();
    expect(store().readyUpdate).toBeNull();
    expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
    expect(clearAppUpdateCache).toHaveBeenCalledTimes(1);
  });

  it('keeps the record for the next start when the running version cannot be read', async () => {
    storePending(pending());
    vi.mocked(getAppVersion).mockRejectedValue('no version');
    await store().restorePendingUpdate();
    expect(store().readyUpdate).toBeNull();
    expect(storedPending()).not.toBeNull();
  });

  it('offers a newer record, and runs only once per start', async () => {
    storePending(pending());
    await store().restorePendingUpdate();
    expect(store().readyUpdate).toEqual(pending());
    useUpdateStore.setState({ readyUpdate: null });
    await store().restorePendingUpdate();
    expect(store().readyUpdate).toBeNull();
    expect(installSignedAppUpdate).not.toHaveBeenCalled();
  });

  const automatic: [string, Partial<PendingAppUpdate>, boolean][] = [
    ['a record never tried', {}, true],
    ['a record tried twice 23 hours ago', { attemptCount: 2, lastAttemptAt: now - 23 * hour }, false],
    ['a record tried twice 24 hours ago', { attemptCount: 2, lastAttemptAt: now - 24 * hour }, true],
  ];
  for (const [name, extra, installs] of automatic) {
    it(`with both switches on, ${installs ? 'installs' : 'only offers'} ${name}`, async () => {
      useSettingsStore.setState({ autoInstallUpdate: true });
      storePending(pending(extra));
      await store().restorePendingUpdate();
      expect(store().readyUpdate?.version).toBe('0.7.0');
      expect(vi.mocked(installSignedAppUpdate).mock.calls).toEqual(installs ? [[manifestUrl, '0.7.0']] : []);
    });
  }

  it('keeps the bar and the counted attempt when the automatic install fails', async () => {
    useSettingsStore.setState({ autoInstallUpdate: true });
    storePending(pending({ attemptCount: 1, lastAttemptAt: now - 25 * hour }));
    vi.mocked(installSignedAppUpdate).mockRejectedValue('签名更新安装失败: denied');
    await store().restorePendingUpdate();
    expect(store()).toMatchObject({ status: 'idle', readyUpdate: { attemptCount: 2, lastAttemptAt: now } });
    expect(storedPending()).toMatchObject({ attemptCount: 2, lastAttemptAt: now });
    expect(clearAppUpdateCache).not.toHaveBeenCalled();
  });

  it('never installs by itself with automatic checks off', async () => {
    useSettingsStore.setState({ autoCheckUpdate: false, autoInstallUpdate: true });
    storePending(pending());
    await store().restorePendingUpdate();
    expect(store().readyUpdate).not.toBeNull();
    expect(installSignedAppUpdate).not.toHaveBeenCalled();
  });
});

describe('checkForUpdate', () => {
  it('downloads a newer release, remembers it and offers it', async () => {
    vi.mocked(downloadSignedAppUpdate).mockImplementation(async () => {
      expect(store()).toMatchObject({ status: 'downloading', downloadingVersion: '0.7.0' });
      return { version: '0.7.0', filePath: '/cache/app-updates/0.7.0/package.bin', size: 9 };
    });
    await expect(store().checkForUpdate()).resolves.toMatchObject({ latestVersion: '0.7.0', hasUpdate: true });
    expect(downloadSignedAppUpdate).toHaveBeenCalledWith(manifestUrl, '0.7.0');
    expect(storedPending()).toEqual({ schema: 2, ...pending({ downloadedAt: now }) });
    expect(store()).toMatchObject({ status: 'idle', downloadingVersion: null, readyUpdate: pending({ downloadedAt: now }) });
    expect(localStorage.getItem(lastSuccessfulCheckKey)).toBe(String(now));
  });

  it('runs one check at a time: a second one while downloading returns null and changes nothing', async () => {
    let finish: (value: { version: string; filePath: string; size: number }) => void = () => undefined;
    vi.mocked(downloadSignedAppUpdate).mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    const first = store().checkForUpdate();
    await vi.waitFor(() => expect(store().status).toBe('downloading'));
    await expect(store().checkForUpdate({ manual: true })).resolves.toBeNull();
    finish({ version: '0.7.0', filePath: '/p', size: 1 });
    await first;
    expect(fetchAppRelease).toHaveBeenCalledTimes(1);
    expect(downloadSignedAppUpdate).toHaveBeenCalledTimes(1);
  });

  it('finding no newer release removes a downloaded update and its files', async () => {
    storePending(pending());
    useUpdateStore.setState({ readyUpdate: pending() });
    vi.mocked(fetchAppRelease).mockResolvedValue(release('v0.6.6'));
    await expect(store().checkForUpdate()).resolves.toMatchObject({ hasUpdate: false });
    expect(store().readyUpdate).toBeNull();
    expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
    expect(clearAppUpdateCache).toHaveBeenCalledTimes(1);
  });

  it('takes an already downloaded package of the same version without downloading again', async () => {
    storePending(pending());
    await store().checkForUpdate();
    expect(store().readyUpdate).toEqual(pending());
    expect(downloadSignedAppUpdate).not.toHaveBeenCalled();
  });

  it('a closed bar stays closed for scheduled checks of that version; a manual check brings it back', async () => {
    storePending(pending());
    await store().restorePendingUpdate();
    store().dismissReadyUpdate();
    expect(store()).toMatchObject({ readyUpdate: null, dismissedVersion: '0.7.0' });
    await store().checkForUpdate();
    expect(store().readyUpdate).toBeNull();
    await store().checkForUpdate({ manual: true });
    expect(store().readyUpdate).toEqual(pending());
  });

  it('announces a release without an in-app installer on scheduled checks only, downloading nothing', async () => {
    vi.mocked(fetchAppRelease).mockResolvedValue(release('v0.7.0', [{ name: 'latest.json', browser_download_url: 'https://cdn.example/latest.json' }]));
    await expect(store().checkForUpdate()).resolves.toMatchObject({ updaterManifestUrl: null });
    expect(notifyCriticalFailure).toHaveBeenCalledWith(
      'Velmor v0.7.0 is available',
      'A new version is available. View the release notes in Settings, or download it manually from the official page.',
    );
    await store().checkForUpdate({ manual: true });
    expect(notifyCriticalFailure).toHaveBeenCalledTimes(1);
    expect(downloadSignedAppUpdate).not.toHaveBeenCalled();
    expect(store().status).toBe('idle');
  });

  it('a failed release check resets the status and keeps the last successful check time', async () => {
    localStorage.setItem(lastSuccessfulCheckKey, '5');
    vi.mocked(fetchAppRelease).mockRejectedValue('更新源检查失败: timeout');
    await expect(store().checkForUpdate()).rejects.toBe('更新源检查失败: timeout');
    expect(store().status).toBe('idle');
    expect(localStorage.getItem(lastSuccessfulCheckKey)).toBe('5');
  });

  it('a failed download resets the status, writes no record, and counts the check as done', async () => {
    vi.mocked(downloadSignedAppUpdate).mockRejectedValue('签名更新下载失败: reset');
    await expect(store().checkForUpdate()).rejects.toBe('签名更新下载失败: reset');
    expect(store()).toMatchObject({ status: 'idle', downloadingVersion: null, readyUpdate: null });
    expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
    expect(localStorage.getItem(lastSuccessfulCheckKey)).toBe(String(now));
  });
});

describe('installReadyUpdate', () => {
  it('counts the attempt before installing', async () => {
    useUpdateStore.setState({ readyUpdate: pending({ attemptCount: 1 }) });
    vi.mocked(installSignedAppUpdate).mockImplementation(async () => {
      expect(storedPending()).toMatchObject({ attemptCount: 2, lastAttemptAt: now });
      expect(store().status).toBe('installing');
      return null;
    });
    await store().installReadyUpdate();
    expect(installSignedAppUpdate).toHaveBeenCalledWith(manifestUrl, '0.7.0');
    expect(store().status).toBe('idle');
  });

  it('a failed install asked for by the user removes the record and the downloaded files', async () => {
    storePending(pending());
    useUpdateStore.setState({ readyUpdate: pending() });
    vi.mocked(installSignedAppUpdate).mockRejectedValue('签名更新安装失败: denied');
    await expect(store().installReadyUpdate()).rejects.toBe('签名更新安装失败: denied');
    expect(store()).toMatchObject({ readyUpdate: null, status: 'idle' });
    expect(localStorage.getItem(pendingUpdateKey)).toBeNull();
    expect(clearAppUpdateCache).toHaveBeenCalledTimes(1);
  });

  it('hands the package over once when asked twice while installing, and does nothing without an update', async () => {
    await store().installReadyUpdate();
    expect(installSignedAppUpdate).not.toHaveBeenCalled();
    let finish: () => void = () => undefined;
    vi.mocked(installSignedAppUpdate).mockImplementation(() => new Promise((resolve) => (finish = () => resolve(null))));
    useUpdateStore.setState({ readyUpdate: pending() });
    const first = store().installReadyUpdate();
    await store().installReadyUpdate();
    finish();
    await first;
    expect(installSignedAppUpdate).toHaveBeenCalledTimes(1);
    expect(storedPending()).toMatchObject({ attemptCount: 1 });
  });
});
