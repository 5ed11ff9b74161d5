// Keeps the native scan-folder watcher pointed at this device's folders and answers its events
// with a quiet rescan.
import { useEffect, useRef } from 'react';

import { hasDesktopHost } from '../host/ipc';
import { listenHostEvent } from '../host/operations/hostEvents';
import { configureScanWatcher } from '../host/scanCommands';
import { useI18n } from '../i18n/useI18n';
import { useToast } from '../kit/toastContext';
import { useSettingsStore } from '../stores/useSettingsStore';

// A quiet scan that waits for any scan already running.
export type QuietScan = (options: { silent: true; afterCurrent: true }) => Promise<unknown>;

export const rescanDelayMs = 240;
export const scanSourcesChangedEvent = 'scan-sources-changed';

function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export function useScanWatcher(runScan?: QuietScan): void {
  const scanSources = useSettingsStore((state) => state.scanSources);
  const { t } = useI18n();
  const { showToast } = useToast();
  const latest = useRef({ scanSources, runScan, t, showToast });
  latest.current = { scanSources, runScan, t, showToast };
  const lastFailure = useRef<string | null>(null);
  const lastSeen = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const running = useRef(false);
  const wanted = useRef(false);

  const warn = (failure: unknown) => {
    const message = failureMessage(failure);
    if (message === lastFailure.current) return;
    lastFailure.current = message;
    latest.current.showToast(latest.current.t('scan.watcherFailed'), 'warning');
  };

  const rescan = async () => {
    if (running.current) {
      wanted.current = true;
      return;
    }
    running.current = true;
    try {
      do {
        wanted.current = false;
        await latest.current.runScan?.({ silent: true, afterCurrent: true }).catch(() => undefined);
        await configureScanWatcher(latest.current.scanSources).catch(() => undefined);
      } while (wanted.current);
    } finally {
      running.current = false;
    }
  };

  const scheduleRescan = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => void rescan(), rescanDelayMs);
  };

  const sourcesText = JSON.stringify(scanSources);
  useEffect(() => {
    const firstRun = lastSeen.current === null;
    const changed = !firstRun && lastSeen.current !== sourcesText;
    lastSeen.current = sourcesText;
    configureScanWatcher(latest.current.scanSources).then(
      () => {
        lastFailure.current = null;
      },
      warn,
    );
    if (changed) scheduleRescan();
  }, [sourcesText]);

  useEffect(() => () => clearTimeout(timer.current), []);

  useEffect(() => {
    if (!hasDesktopHost()) return undefined;
    let mounted = true;
    let unlisten: (() => void) | null = null;
    listenHostEvent(scanSourcesChangedEvent, () => scheduleRescan()).then(
      (release) => {
        if (mounted) unlisten = release;
        else release();
      },
      (failure) => {
        if (mounted) warn(failure);
      },
    );
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);
}
