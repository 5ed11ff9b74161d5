// The updates group: current version with the update status and one button (check, or install a
// downloaded update), the two update switches, and the release notes of a downloaded update.
import { useEffect, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { sanitizeError } from '../../app/sanitizeError';
import { ReleaseNotesDialog } from '../../app/updates/ReleaseNotesDialog';
import { getAppVersion } from '../../host/operations/appOperations';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { useToast } from '../../kit/toastContext';
import { useSettingsStore } from '../../stores/useSettingsStore';
import { SettingsGroup, SettingsSwitchCard } from './SettingsCards';
import { updateStatusLine } from './updateStatus';
import type { ReleaseCheck, UpdateControls } from './updateStatus';

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let open = true;
    getAppVersion().then(
      (value) => open && setVersion(value),
      () => undefined,
    );
    return () => {
      open = false;
    };
  }, []);
  return version;
}

export function UpdatesGroup({ controls }: { controls: UpdateControls }) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const settings = useSettingsStore(
    useShallow((state) => ({
      autoCheckUpdate: state.autoCheckUpdate,
      autoInstallUpdate: state.autoInstallUpdate,
      setAutoCheckUpdate: state.setAutoCheckUpdate,
      setAutoInstallUpdate: state.setAutoInstallUpdate,
    })),
  );
  const version = useAppVersion();
  const [lastCheck, setLastCheck] = useState<ReleaseCheck | null>(null);
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notesOpen, setNotesOpen] = useState(false);

  const check = async () => {
    setChecking(true);
    setError(null);
    try {
      const result = await controls.checkForUpdate({ manual: true });
      if (result === null) return;
      setLastCheck(result);
      // A manual check that found a release with an in-app installer leaves it downloaded and ready.
      if (!result.hasUpdate) showToast(t('settings.upToDate'), 'success');
      else if (result.updaterManifestUrl !== null) setNotesOpen(true);
      else setError(t('settings.updateManualOnly'));
    } catch (failure) {
      setError(sanitizeError(failure, t('settings.updateCheckFailed'), t));
    } finally {
      setChecking(false);
    }
  };
  const install = async () => {
    setError(null);
    try {
      await controls.installReadyUpdate({ preserveOnFailure: false });
    } catch (failure) {
      setNotesOpen(false);
      setError(sanitizeError(failure, t('settings.updateInstallFailed'), t));
    }
  };

  return (
    <SettingsGroup title={t('settings.update')}>
      <div className="settings-card settings-update-card">
        <div className="settings-card__copy">
          <h3>
            {t('settings.currentVersion')}
            {version !== null && <strong className="settings-update-card__version">v{version}</strong>}
          </h3>
          <p className="settings-update-card__status">{updateStatusLine(t, controls, lastCheck, error)}</p>
        </div>
        {controls.readyUpdate !== null ? (
          <Button size="small" busy={controls.status === 'installing'} onClick={() => void install()}>
            {t('updates.upgradeNow')}
          </Button>
        ) : (
          <Button size="small" busy={checking} onClick={() => void check()}>
            {t(checking ? 'settings.checkingUpdate' : 'settings.checkUpdate')}
          </Button>
        )}
      </div>
      <SettingsSwitchCard
        title={t('settings.autoCheckUpdateLabel')}
        description={t('settings.autoCheckUpdateDescription')}
        checked={settings.autoCheckUpdate}
        onChange={settings.setAutoCheckUpdate}
      />
      <SettingsSwitchCard
        title={t('settings.autoInstallUpdateLabel')}
        description={t('settings.autoInstallUpdateDescription')}
        checked={settings.autoInstallUpdate}
        disabled={!settings.autoCheckUpdate}
        onChange={settings.setAutoInstallUpdate}
      />
      {error !== null && (
        <Alert variant="error" title={t('settings.updateFailedTitle')}>
          {error}
        </Alert>
      )}
      {controls.readyUpdate !== null && (
        <ReleaseNotesDialog
          open={notesOpen}
          version={controls.readyUpdate.version}
          releaseNotes={controls.readyUpdate.releaseNotes}
          busy={controls.status === 'installing'}
          onDismiss={() => setNotesOpen(false)}
          onUpgrade={() => void install()}
        />
      )}
    </SettingsGroup>
  );
}
