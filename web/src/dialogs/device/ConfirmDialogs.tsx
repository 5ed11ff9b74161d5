// The questions of the device page: uninstalling a scanned skill, resolving a diverged project
// copy, an update that brings executable files or overwrites local changes, and a cloud conflict.
import type { ProjectDivergenceAction } from '../../host/records/libraryRecords';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { PromptDialog } from '../../kit/PromptDialog';

export function UninstallConfirmDialog(props: { record: { name: string } | null; busy: boolean; onClose: () => void; onConfirm: () => void }) {
  const { t } = useI18n();
  return (
    <PromptDialog
      open={props.record !== null}
      title={t('deviceSkills.uninstallConfirmTitle')}
      description={t('deviceSkills.uninstallConfirmMessage', { name: props.record?.name ?? '' })}
      cancelLabel={t('deviceSkills.cancel')}
      confirmLabel={t('deviceSkills.uninstall')}
      confirmVariant="danger"
      className="uninstall-confirm-dialog"
      busy={props.busy}
      onClose={props.onClose}
      onConfirm={props.onConfirm}
    />
  );
}

export interface ProjectConflictDialogProps {
  record: string | null;
  busy: boolean;
  onClose: () => void;
  onConfirm: (action: ProjectDivergenceAction) => void;
}

export function ProjectConflictDialog({ record, busy, onClose, onConfirm }: ProjectConflictDialogProps) {
  const { t } = useI18n();
  const closeUnlessBusy = () => {
    if (!busy) onClose();
  };
  return (
    <Dialog
      open={record !== null}
      title={t('deviceSkills.projectConflictTitle')}
      description={t('deviceSkills.projectConflictDescription', { name: record ?? '' })}
      className="project-conflict-dialog ui-dialog--form"
      onClose={closeUnlessBusy}
      closeOnEscape={!busy}
      actions={
        <>
          <Button variant="secondary" disabled={busy} onClick={onClose}>
            {t('deviceSkills.cancel')}
          </Button>
          <Button variant="secondary" busy={busy} onClick={() => onConfirm('keep_target')}>
            {t('deviceSkills.projectConflictKeepTarget')}
          </Button>
          <Button variant="secondary" busy={busy} onClick={() => onConfirm('use_library')}>
            {t('deviceSkills.projectConflictUseLibrary')}
          </Button>
          <Button variant="primary" busy={busy} onClick={() => onConfirm('keep_both')}>
            {t('deviceSkills.projectConflictKeepBoth')}
          </Button>
        </>
      }
    />
  );
}

export interface UpdateRiskRecord {
  name: string;
  executablePaths: readonly string[];
}

export function UpdateRiskDialog<R extends UpdateRiskRecord>(props: {
  record: R | null;
  riskKind?: 'executable' | 'overwrite';
  onClose: () => void;
  onConfirm: (record: R) => void;
}) {
  const { t } = useI18n();
  const { record, riskKind = 'executable' } = props;
  const executable = riskKind === 'executable';
  return (
    <Dialog
      open={record !== null}
      title={t(executable ? 'deviceSkills.riskTitle' : 'deviceSkills.riskOverwriteTitle')}
      description={t(executable ? 'deviceSkills.riskDescription' : 'deviceSkills.riskOverwriteDescription')}
      className="update-risk-dialog ui-dialog--form"
      onClose={props.onClose}
      actions={
        <>
          <Button variant="secondary" onClick={props.onClose}>
            {t('deviceSkills.cancel')}
          </Button>
          <Button variant="primary" onClick={() => record && props.onConfirm(record)}>
            {t('deviceSkills.continueUpdate')}
          </Button>
        </>
      }
    >
      {executable && record !== null && <p className="update-risk-dialog__files">{record.executablePaths.join('、')}</p>}
    </Dialog>
  );
}

export function CloudConflictDialog(props: {
  record: { name: string } | null;
  conflict: { localHash: string; remoteHash: string } | null;
  busy: boolean;
  onClose: () => void;
  onKeepLocal: () => void;
  onKeepRemote: () => void;
}) {
  const { t } = useI18n();
  const { record, conflict, busy } = props;
  return (
    <Dialog
      open={record !== null}
      title={t('deviceSkills.cloudConflictTitle')}
      description={t('deviceSkills.cloudConflictDescription', { name: record?.name ?? '' })}
      className="cloud-conflict-dialog ui-dialog--form"
      onClose={() => {
        if (!busy) props.onClose();
      }}
      closeOnEscape={!busy}
      actions={
        <>
          <Button variant="secondary" disabled={busy} onClick={props.onClose}>
            {t('deviceSkills.cancel')}
          </Button>
          <Button variant="danger" disabled={busy} onClick={props.onKeepRemote}>
            {t('deviceSkills.cloudConflictKeepRemote')}
          </Button>
          <Button variant="primary" disabled={busy} onClick={props.onKeepLocal}>
            {t('deviceSkills.cloudConflictKeepLocal')}
          </Button>
        </>
      }
    >
      {conflict !== null && (
        <ul className="cloud-conflict-dialog__sides">
          <li>{t('deviceSkills.cloudConflictLocalSide', { hash: conflict.localHash.slice(0, 8) })}</li>
          <li>{t('deviceSkills.cloudConflictRemoteSide', { hash: conflict.remoteHash.slice(0, 8) })}</li>
        </ul>
      )}
    </Dialog>
  );
}
