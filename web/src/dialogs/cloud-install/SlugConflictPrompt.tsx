// The question before a cloud install overwrites another skill of the same name in a tool.
import { useI18n } from '../../i18n/useI18n';
import { PromptDialog } from '../../kit/PromptDialog';

export interface SlugConflictPromptProps {
  open: boolean;
  busy: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function SlugConflictPrompt({ open, busy, onClose, onConfirm }: SlugConflictPromptProps) {
  const { t } = useI18n();
  return (
    <PromptDialog
      open={open}
      title={t('deviceSkills.slugConflictTitle')}
      description={t('deviceSkills.slugConflictDescription')}
      cancelLabel={t('deviceSkills.cancel')}
      confirmLabel={t('deviceSkills.slugConflictReplace')}
      confirmVariant="danger"
      busy={busy}
      onClose={onClose}
      onConfirm={onConfirm}
    />
  );
}
