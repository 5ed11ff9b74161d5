// The shell's update notice: the ready bar and the release notes of a downloaded update. It also
// keeps the update schedule running for as long as the interface lives.
import { useState } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { ReleaseNotesDialog } from './ReleaseNotesDialog';
import { UpdateReadyBar } from './UpdateReadyBar';
import { useAppUpdates } from './useAppUpdates';

export function AppUpdateNotice() {
  const { t } = useI18n();
  const { showToast } = useToast();
  const { readyUpdate, status, installReadyUpdate, dismissReadyUpdate } = useAppUpdates();
  const [notesOpen, setNotesOpen] = useState(false);
  if (readyUpdate === null) return null;

  const busy = status === 'installing';
  const upgrade = () => {
    installReadyUpdate({ preserveOnFailure: false }).catch(() => {
      setNotesOpen(false);
      showToast(t('updates.installFailed'), 'error');
    });
  };
  return (
    <>
      <UpdateReadyBar
        version={readyUpdate.version}
        busy={busy}
        onShowReleaseNotes={() => setNotesOpen(true)}
        onUpgrade={upgrade}
        onDismiss={dismissReadyUpdate}
      />
      <ReleaseNotesDialog
        open={notesOpen}
        version={readyUpdate.version}
        releaseNotes={readyUpdate.releaseNotes}
        busy={busy}
        onDismiss={() => setNotesOpen(false)}
        onUpgrade={upgrade}
      />
    </>
  );
}
