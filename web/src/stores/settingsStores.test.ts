// The settings store and the per-device items are module singletons restored at creation, so
// every test loads them afresh over the local storage it prepared.
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { settingsStorageKey } from './settingsStorageKey';

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

async function freshModules() {
  vi.resetModules();
  const settings = await import('./useSettingsStore');
  const sources = await import('./deviceScanSources');
  const device = await import('./deviceId');
  return { ...settings, ...sources, ...device };
}

function stored(key: string): unknown {
  const text = localStorage.getItem(key);
  return text === null ? null : JSON.parse(text);
}

beforeEach(() => localStorage.clear());

describe('first start', () => {
  it('creates the device identity and shows the defaults, written on the first change', async () => {
    const { useSettingsStore, getDeviceId } = await freshModules();
    const id = localStorage.getItem('velmor-device-id');
    expect(id).toMatch(uuidPattern);
    expect(getDeviceId()).toBe(id);
    expect(useSettingsStore.getState()).toMatchObject({ locale: 'zh-CN', theme: 'light', autoStart: true });
    useSettingsStore.getState().syncScanSources();
    expect(stored(settingsStorageKey)).toEqual({
      state: { locale: 'zh-CN', theme: 'light', autoStart: true, autoCheckUpdate: true, autoInstallUpdate: false },
      version: 0,
    });
  });
});

describe('persistence of preferences', () => {
  it('writes only the five preferences after every change', async () => {
    const { useSettingsStore } = await freshModules();
    useSettingsStore.getState().setTheme('dark');
    useSettingsStore.getState().setScanSources([{ kind: 'project', path: '/p' }]);
    const item = stored(settingsStorageKey) as { state: Record<string, unknown>; version: number };
    expect(item.version).toBe(0);
    expect(item.state).toEqual({
      locale: 'zh-CN',
      theme: 'dark',
      autoStart: true,
      autoCheckUpdate: true,
      autoInstallUpdate: false,
    });
  });

  it('restores stored values over the defaults and ignores retired keys', async () => {
    localStorage.setItem(
      settingsStorageKey,
      JSON.stringify({
        state: { locale: 'ko-KR', theme: 'system', autoDownloadUpdate: true, scanSources: [{ kind: 'project', path: '/x' }] },
        version: 0,
      }),
    );
    const { useSettingsStore } = await freshModules();
    const state = useSettingsStore.getState() as unknown as Record<string, unknown>;
    expect(state).toMatchObject({ locale: 'ko-KR', theme: 'system', autoStart: true, autoInstallUpdate: false });
    expect(state.autoDownloadUpdate).toBeUndefined();
    expect(state.scanSources).toEqual([]);
  });

  it('does not use a state stored under another version', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem(settingsStorageKey, JSON.stringify({ state: { theme: 'dark' }, version: 3 }));
    const { useSettingsStore } = await freshModules();
    expect(useSettingsStore.getState().theme).toBe('light');
    expect(consoleError).toHaveBeenCalled();
  });

  it('survives malformed JSON in the item', async () => {
    localStorage.setItem(settingsStorageKey, '{not json');
    const { useSettingsStore } = await freshModules();
    expect(useSettingsStore.getState().theme).toBe('light');
  });
});

describe('per-device project sources', () => {
  it('keeps the first of equal sources and only project kinds', async () => {
    const { useSettingsStore } = await freshModules();
    useSettingsStore.getState().setScanSources([
      { kind: 'project', path: '/a' },
      { kind: 'project', path: '/a' },
      { kind: 'agent', path: '/a' },
      { kind: 'project', path: '/b' },
    ]);
    expect(useSettingsStore.getState().scanSources).toEqual([
      { kind: 'project', path: '/a' },
      { kind: 'project', path: '/b' },
    ]);
  });

  it("leaves other devices' entries alone", async () => {
    localStorage.setItem('velmor-device-id', 'this-device');
    localStorage.setItem(
      'velmor-scan-sources-by-device',
      JSON.stringify({ 'other-device': [{ kind: 'project', path: '/theirs' }] }),
    );
    const { writeDeviceScanSources } = await freshModules();
    writeDeviceScanSources([{ kind: 'project', path: '/mine' }]);
    expect(stored('velmor-scan-sources-by-device')).toEqual({
      'other-device': [{ kind: 'project', path: '/theirs' }],
      'this-device': [{ kind: 'project', path: '/mine' }],
    });
  });

  it('reads the map layout of an earlier version and a malformed item as empty', async () => {
    localStorage.setItem('velmor-device-id', 'd');
    localStorage.setItem(
      'velmor-scan-sources-by-device',
      JSON.stringify({ d: { one: [{ kind: 'project', path: '/1' }], two: [{ kind: 'project', path: '/2' }], n: 5 } }),
    );
    let modules = await freshModules();
    expect(modules.readDeviceScanSources()).toEqual([
      { kind: 'project', path: '/1' },
      { kind: 'project', path: '/2' },
    ]);
    localStorage.setItem('velmor-scan-sources-by-device', '[[[');
    modules = await freshModules();
    expect(modules.readDeviceScanSources()).toEqual([]);
  });

  it('migrates project sources an earlier version kept in the settings', async () => {
    localStorage.setItem('velmor-device-id', 'd');
    localStorage.setItem(
      settingsStorageKey,
      JSON.stringify({
        state: { theme: 'dark', autoDownloadUpdate: false, scanSources: [{ kind: 'project', path: '/old' }, { kind: 'project', path: '/old' }] },
        version: 0,
      }),
    );
    const { migrateLegacyScanSources, useSettingsStore } = await freshModules();
    migrateLegacyScanSources();
    useSettingsStore.getState().syncScanSources();
    expect(stored('velmor-scan-sources-by-device')).toEqual({ d: [{ kind: 'project', path: '/old' }] });
    expect(useSettingsStore.getState().scanSources).toEqual([{ kind: 'project', path: '/old' }]);
    const settings = stored(settingsStorageKey) as { state: Record<string, unknown> };
    expect(settings.state.scanSources).toBeUndefined();
    expect(settings.state.autoDownloadUpdate).toBeUndefined();
    expect(settings.state.theme).toBe('dark');
  });

  it('creates a new identity after a reset', async () => {
    const { getDeviceId, resetDeviceId } = await freshModules();
    const first = getDeviceId();
    resetDeviceId();
    const second = getDeviceId();
    expect(second).toMatch(uuidPattern);
    expect(second).not.toBe(first);
  });
});
