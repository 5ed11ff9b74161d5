// Saving a new icon of a library skill on this device: shown at once, then recorded natively,
// then the library listing is read again.
import { useCallback } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { useAuthStore } from '../../cloud/useAuthStore';
import { setLibrarySkillIconRecord } from '../../host/iconCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useLibraryStore } from '../../stores/useLibraryStore';

// The scanned folders that are this library skill: its library folder and its deployments.
function pathsOf(view: LibrarySkillListItem): Set<string> {
  return new Set([view.libraryPath, ...view.deployments.map((deployment) => deployment.targetPath)]);
}

export function useSkillIconSave(onShown: (librarySkillId: string, icon: string) => void) {
  const { t } = useI18n();
  const { showToast } = useToast();
  return useCallback(
    async (view: LibrarySkillListItem, icon: string, iconBlobRef: string | null) => {
      onShown(view.id, icon);
      const paths = pathsOf(view);
      const { scannedSkills, setScannedSkills } = useLibraryStore.getState();
      if (scannedSkills.some((skill) => paths.has(skill.path))) {
        setScannedSkills(scannedSkills.map((skill) => (paths.has(skill.path) ? { ...skill, icon } : skill)));
      }
      try {
        await setLibrarySkillIconRecord(view.id, icon, iconBlobRef);
      } catch (failure) {
        showToast(sanitizeError(failure, t('deviceSkills.iconSaveFailed'), t), 'error');
      }
      await useLibraryStore.getState().refreshLibraryViews(useAuthStore.getState().session?.user.id ?? null);
    },
    [onShown, showToast, t],
  );
}
