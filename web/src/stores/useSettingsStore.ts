// The user's preferences, persisted in local storage, and this device's project folders.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

import type { ScanSource } from '../host/records/scanRecords';
import { defaultLocale } from '../i18n/locales';
import type { Locale } from '../i18n/locales';
import { readDeviceScanSources, writeDeviceScanSources } from './deviceScanSources';
import { settingsStorageKey } from './settingsStorageKey';

export type ThemeSetting = 'light' | 'dark' | 'system';

export interface PersistedSettings {
  locale: Locale;
  theme: ThemeSetting;
  autoStart: boolean;
  autoCheckUpdate: boolean;
  autoInstallUpdate: boolean;
}

export interface SettingsState extends PersistedSettings {
  scanSources: ScanSource[];
  setLocale: (locale: Locale) => void;
  setTheme: (theme: ThemeSetting) => void;
  setAutoStart: (value: boolean) => void;
  setAutoCheckUpdate: (value: boolean) => void;
  setAutoInstallUpdate: (value: boolean) => void;
  setScanSources: (sources: readonly ScanSource[]) => void;
  syncScanSources: () => void;
}

export const defaultSettings: PersistedSettings = {
  locale: defaultLocale,
  theme: 'light',
  autoStart: true,
  autoCheckUpdate: true,
  autoInstallUpdate: false,
};

// Keys that earlier versions wrote into the item; they never override the current state.
const retiredKeys = ['scanSources', 'autoDownloadUpdate'];

export const useSettingsStore = create<SettingsState>()(
  persist(
    (set) => ({
      ...defaultSettings,
      scanSources: readDeviceScanSources(),
      setLocale: (locale) => set({ locale }),
      setTheme: (theme) => set({ theme }),
      setAutoStart: (autoStart) => set({ autoStart }),
      setAutoCheckUpdate: (autoCheckUpdate) => set({ autoCheckUpdate }),
      setAutoInstallUpdate: (autoInstallUpdate) => set({ autoInstallUpdate }),
      setScanSources: (sources) => {
        writeDeviceScanSources(sources);
        set({ scanSources: readDeviceScanSources() });
      },
      syncScanSources: () => set({ scanSources: readDeviceScanSources() }),
    }),
    {
      name: settingsStorageKey,
      version: 0,
      storage: createJSONStorage(() => localStorage),
      partialize: ({ locale, theme, autoStart, autoCheckUpdate, autoInstallUpdate }) => ({
        locale,
        theme,
        autoStart,
        autoCheckUpdate,
        autoInstallUpdate,
      }),
      merge: (stored, current) => {
        if (typeof stored !== 'object' || stored === null) return current;
        const kept = Object.fromEntries(
          Object.entries(stored).filter(([key]) => !retiredKeys.includes(key)),
        );
        return { ...current, ...kept };
      },
    },
  ),
);
