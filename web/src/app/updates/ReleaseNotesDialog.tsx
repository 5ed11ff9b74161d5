// The notes of a downloaded release, with the upgrade button. While the install runs the dialog
// cannot be closed.
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';

export interface ReleaseNotesDialogProps {
  open: boolean;
  version: string;
  releaseNotes: string;
  busy: boolean;
  upgradeDisabled?: boolean;
  onDismiss: () => void;
  onUpgrade: () => void;
}

export function ReleaseNotesDialog(props: ReleaseNotesDialogProps) {
  const { open, version, releaseNotes, busy, upgradeDisabled = false, onDismiss, onUpgrade } = props;
  const { t } = useI18n();
  const close = () => {
    if (!busy) onDismiss();
  };
  return (
    <Dialog
      open={open}
      className="update-release-notes-dialog ui-dialog--form"
      title={t('updates.releaseNotesTitle', { version })}
      onClose={close}
      closeOnEscape={!busy}
      actions={
        <>
          <Button variant="ghost" disabled={busy} onClick={close}>
            {t('updates.dismissReleaseNotes')}
          </Button>
          <Button variant="primary" busy={busy} disabled={upgradeDisabled} onClick={onUpgrade}>
            {t('updates.upgradeNow')}
          </Button>
        </>
      }
    >
      <div className="update-release-notes-dialog__body">{releaseNotes}</div>
    </Dialog>
  );
}
