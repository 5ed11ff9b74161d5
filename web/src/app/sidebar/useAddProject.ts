// The sidebar's "Add Project" entry: the shared folder flow, its outcome shown as a toast.
import { useState } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { addProjectFolder } from '../../stores/projectFolders';
import type { Platform } from '../platform';

export function useAddProject(platform: Platform): { adding: boolean; addProject: () => Promise<void> } {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [adding, setAdding] = useState(false);
  const addProject = async () => {
    setAdding(true);
    try {
      const outcome = await addProjectFolder(t('settings.addDirectory'), platform);
      if (outcome.kind === 'added') showToast(t('settings.scanDirectoryAdded'), 'success');
      else if (outcome.kind === 'overlap') showToast(t('settings.pathDuplicateError'), 'error');
      else if (outcome.kind === 'failed') showToast(t('settings.directoryPickerFailed'), 'error');
    } finally {
      setAdding(false);
    }
  };
  return { adding, addProject };
}
