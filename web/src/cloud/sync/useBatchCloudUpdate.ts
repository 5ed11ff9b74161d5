// The batch update offered by the banner: the updatable views, the "Later" dismissal (until the
// set of updates changes) and "Update all". One batch at a time.
import { useEffect, useMemo, useRef, useState } from 'react';

import { refreshLibraryIdentityIndex } from '../../host/cloudCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { updatableViews as selectUpdatable, updateAllViews, updateSignature as signatureOf } from './batchUpdate';
import type { SyncItem } from './syncIndex';

export interface BatchCloudUpdate {
  updatableViews: LibrarySkillListItem[];
  updateSignature: string;
  batchBusy: boolean;
  dismissedUpdateSignature: string | null;
  dismissUpdates: () => void;
  updateAll: () => Promise<void>;
}

export function useBatchCloudUpdate(
  ownerUserId: string | null,
  libraryViews: readonly LibrarySkillListItem[],
  syncByCloudSkillId: ReadonlyMap<string, SyncItem>,
): BatchCloudUpdate {
  const { t } = useI18n();
  const { showToast } = useToast();
  const updatableViews = useMemo(() => selectUpdatable(libraryViews, syncByCloudSkillId), [libraryViews, syncByCloudSkillId]);
  const updateSignature = useMemo(() => signatureOf(updatableViews, syncByCloudSkillId), [updatableViews, syncByCloudSkillId]);
  const [dismissedUpdateSignature, setDismissed] = useState<string | null>(null);
  const [batchBusy, setBusy] = useState(false);
  const busy = useRef(false);

  useEffect(() => setDismissed(null), [ownerUserId]);

  const updateAll = async () => {
    if (ownerUserId === null || busy.current) return;
    busy.current = true;
    setBusy(true);
    const counts = await updateAllViews(ownerUserId, updatableViews, syncByCloudSkillId);
    await useLibraryStore.getState().refreshLibraryViews(ownerUserId);
    refreshLibraryIdentityIndex(ownerUserId).catch(() => undefined);
    setDismissed(null);
    busy.current = false;
    setBusy(false);
    showToast(t('deviceSkills.cloudUpdateBatchResult', { ...counts }), counts.failed > 0 ? 'warning' : 'success');
  };

  return {
    updatableViews,
    updateSignature,
    batchBusy,
    dismissedUpdateSignature,
    dismissUpdates: () => setDismissed(updateSignature),
    updateAll,
  };
}
