// This device's project folders: the list with remove buttons, and adding a folder through the
// folder dialog with the overlap check.
import { useState } from 'react';

import type { Platform } from '../../app/platform';
import { pathBaseName } from '../../host/sourcePaths';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { EmptyState } from '../../kit/EmptyState';
import { Tooltip } from '../../kit/Tooltip';
import { folderPictureUrl } from '../../kit/pictures';
import { useToast } from '../../kit/toastContext';
import { addProjectFolder, removeProjectFolder } from '../../stores/projectFolders';
import { useSettingsStore } from '../../stores/useSettingsStore';
import { SettingsGroup } from './SettingsCards';

export function ProjectFoldersGroup({ platform }: { platform: Platform }) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const scanSources = useSettingsStore((state) => state.scanSources);
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const folderPicture = folderPictureUrl(platform);

  const add = async () => {
    setAdding(true);
    setError(null);
    try {
      const outcome = await addProjectFolder(t('settings.addDirectory'), platform);
      if (outcome.kind === 'added') showToast(t('settings.scanDirectoryAdded'), 'success');
      else if (outcome.kind === 'overlap') setError(t('settings.pathDuplicateError'));
      else if (outcome.kind === 'failed') setError(t('settings.directoryPickerFailed'));
    } finally {
      setAdding(false);
    }
  };
  const remove = (path: string) => {
    setError(null);
    removeProjectFolder(path);
    showToast(t('settings.scanDirectoryRemoved'), 'success');
  };

  const action = (
    <Button size="small" busy={adding} onClick={() => void add()}>
      {t('settings.addDirectory')}
    </Button>
  );
  return (
    <SettingsGroup title={t('settings.scanTitle')} actions={action}>
      {scanSources.length === 0 ? (
        <div className="settings-source-empty">
          <EmptyState
            title={t('settings.noExtraDirectories')}
            description={t('settings.noExtraDirectoriesDescription')}
            icon={<img src={folderPicture} width={48} alt="" />}
          />
        </div>
      ) : (
        <ul className="settings-source-list">
          {scanSources.map((source) => (
            <Tooltip key={source.path} content={source.path}>
              <li className="settings-source-item">
                <img className="settings-source-item__icon" src={folderPicture} alt="" />
                <div className="settings-source-item__text">
                  <span className="settings-source-item__name">{pathBaseName(source.path)}</span>
                  <span className="settings-source-item__path">{source.path}</span>
                </div>
                <Button
                  variant="ghost"
                  size="small"
                  icon={<span className="iconfont icon-trash-bold" aria-hidden="true" />}
                  onClick={() => remove(source.path)}
                >
                  {t('settings.remove')}
                </Button>
              </li>
            </Tooltip>
          ))}
        </ul>
      )}
      {error !== null && <Alert variant="error">{error}</Alert>}
    </SettingsGroup>
  );
}
