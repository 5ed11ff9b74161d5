// The personal page's open skill detail: the record it is open for and the loaded cloud detail,
// whose failure is a toast.
import { useCallback, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useCloudSkillDetail } from '../detail/useCloudSkillDetail';
import type { CloudSkillRecord } from './cloudSkillRecords';

export function usePersonalDetail(workspaceId: string | null) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const onFailed = useCallback((failure: unknown) => showToast(sanitizeError(failure, t('skills.loadDetailFailed'), t), 'error'), [showToast, t]);
  const { detail, open, close, updateIcon } = useCloudSkillDetail(onFailed);
  const [record, setRecord] = useState<CloudSkillRecord | null>(null);
  const openDetail = useCallback(
    (next: CloudSkillRecord) => {
      setRecord(next);
      void open(next, workspaceId);
    },
    [open, workspaceId],
  );
  const closeDetail = useCallback(() => {
    setRecord(null);
    close();
  }, [close]);
  return { record, detail, openDetail, closeDetail, updateIcon };
}
