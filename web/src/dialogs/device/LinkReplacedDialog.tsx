// The question for a tool installation whose link was replaced by a real folder or file: the place,
// the three ways to settle it (the library version chosen first) and Apply.
import type { LinkReplacedAction } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { useI18n } from '../../i18n/useI18n';
import { PromptDialog } from '../../kit/PromptDialog';

const choices: ReadonlyArray<[LinkReplacedAction, TextKey]> = [
  ['use_library', 'deviceSkills.linkReplacedUseLibrary'],
  ['keep_target', 'deviceSkills.linkReplacedKeepTarget'],
  ['keep_both', 'deviceSkills.linkReplacedKeepBoth'],
];

export interface LinkReplacedDialogProps {
  pending: { name: string; targetPath: string; action: LinkReplacedAction } | null;
  busy: boolean;
  onChoose: (action: LinkReplacedAction) => void;
  onClose: () => void;
  onConfirm: () => void;
}

export function LinkReplacedDialog({ pending, busy, onChoose, onClose, onConfirm }: LinkReplacedDialogProps) {
  const { t } = useI18n();
  return (
    <PromptDialog
      open={pending !== null}
      title={t('deviceSkills.linkReplacedTitle')}
      description={t('deviceSkills.linkReplacedDescription', { name: pending?.name ?? '' })}
      cancelLabel={t('deviceSkills.cancel')}
      confirmLabel={t('deviceSkills.resolveLinkReplaced')}
      className="link-replaced-dialog"
      busy={busy}
      onClose={onClose}
      onConfirm={onConfirm}
    >
      <p className="link-replaced-dialog__path">{pending?.targetPath}</p>
      <fieldset className="link-replaced-dialog__choices" disabled={busy}>
        <legend>{t('deviceSkills.linkReplacedActionLabel')}</legend>
        {choices.map(([action, label]) => (
          <label key={action} className="link-replaced-dialog__choice">
            <input type="radio" name="link-replaced-action" checked={pending?.action === action} onChange={() => onChoose(action)} />
            <span>{t(label)}</span>
          </label>
        ))}
      </fieldset>
    </PromptDialog>
  );
}
