// The icon save of a space page's skill detail: committed to the cloud, shown in the open detail,
// then the space's records are read again. A failure is a toast and reaches the detail page too,
// which drops its preview.
import { useCallback } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { commitCloudSkillIcon } from './commitCloudSkillIcon';

export function useCloudIconSave(
  workspaceId: string | null,
  ownerUserId: string | null,
  showIcon: (icon: string) => void,
  refresh: () => Promise<void>,
) {
  const { t } = useI18n();
  const { showToast } = useToast();
  return useCallback(
    async (skillId: string, icon: string, iconReference: string) => {
      try {
        if (workspaceId === null) throw new Error(t('deviceSkills.iconSaveFailed'));
        await commitCloudSkillIcon({ workspaceId, skillId, icon, iconReference, ownerUserId, onCommitted: showIcon });
      } catch (failure) {
        showToast(sanitizeError(failure, t('deviceSkills.iconSaveFailed'), t), 'error');
        throw failure;
      }
      void refresh();
    },
    [workspaceId, ownerUserId, showIcon, refresh, showToast, t],
  );
}
