// Start at login: the page shows the system's state, read once when it opens, and changes it
// with the switch; a failed change puts the switch back.
import { useEffect, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { hasDesktopHost } from '../../host/ipc';
import { disableAutostart, enableAutostart, isAutostartEnabled } from '../../host/operations/appOperations';
import { useI18n } from '../../i18n/useI18n';
import { useSettingsStore } from '../../stores/useSettingsStore';

// The enabled state, or null outside the desktop webview.
export async function readAutoStart(): Promise<boolean | null> {
  if (!hasDesktopHost()) return null;
  return isAutostartEnabled();
}

export async function applyAutoStart(enabled: boolean): Promise<void> {
  if (!hasDesktopHost()) return;
  await (enabled ? enableAutostart() : disableAutostart());
}

export function useAutoStart() {
  const { t } = useI18n();
  const autoStart = useSettingsStore((state) => state.autoStart);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const failureText = (failure: unknown) => sanitizeError(failure, t('settings.autoStartChangeFailed'), t);

  useEffect(() => {
    if (!hasDesktopHost()) return undefined;
    let open = true;
    setBusy(true);
    readAutoStart()
      .then((enabled) => {
        if (open && enabled !== null) useSettingsStore.getState().setAutoStart(enabled);
      })
      .catch((failure: unknown) => {
        if (open) setError(failureText(failure));
      })
      .finally(() => {
        if (open) setBusy(false);
      });
    return () => {
      open = false;
    };
    // Read once when the page opens.
  }, []);

  const change = async (enabled: boolean) => {
    const old = useSettingsStore.getState().autoStart;
    setBusy(true);
    setError(null);
    useSettingsStore.getState().setAutoStart(enabled);
    try {
      await applyAutoStart(enabled);
    } catch (failure) {
      useSettingsStore.getState().setAutoStart(old);
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  return { autoStart, busy, error, change };
}
