// One form for the display information of one or more skills: before an upload, before a new
// version, or to change how a library skill shows on this device. The dialog only collects; the
// caller runs the flow of its mode with the rows and the change note it returns.
import { useEffect, useId, useState } from 'react';

import type { IngestRow, IngestRowValues } from '../../cloud/ingestRow';
import type { TextKey } from '../../i18n/dictionaries';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { applyToAll, hasRowErrors } from './ingestRows';
import { IngestRowFields } from './IngestRowFields';
import type { LeftFields } from './IngestRowFields';

export type IngestMode = 'claim' | 'upload' | 'submit' | 'edit';

const modeTexts: Record<IngestMode, { title: TextKey; description: TextKey; confirm: TextKey }> = {
  claim: { title: 'deviceSkills.ingestDialogTitle', description: 'deviceSkills.ingestDialogBasicInfoDescription', confirm: 'deviceSkills.ingestConfirm' },
  upload: { title: 'deviceSkills.uploadToCloudPromptTitle', description: 'deviceSkills.ingestDialogBasicInfoDescription', confirm: 'deviceSkills.ingestConfirm' },
  submit: { title: 'deviceSkills.submitDialogTitle', description: 'deviceSkills.ingestDialogBasicInfoDescription', confirm: 'deviceSkills.submitConfirm' },
  edit: { title: 'deviceSkills.editInfoDialogTitle', description: 'deviceSkills.editInfoDialogDescription', confirm: 'deviceSkills.editInfoConfirm' },
};

export interface SkillIngestDialogProps {
  open: boolean;
  mode: IngestMode;
  rows: readonly IngestRow[];
  busy: boolean;
  onClose: () => void;
  onConfirm: (rows: IngestRow[], changeNote: string | null) => void;
}

const noneLeft: LeftFields = { name: false, version: false };

export function SkillIngestDialog({ open, mode, rows, busy, onClose, onConfirm }: SkillIngestDialogProps) {
  const { t } = useI18n();
  const noteId = useId();
  const [form, setForm] = useState<IngestRow[]>([...rows]);
  const [note, setNote] = useState('');
  const [left, setLeft] = useState<Record<string, LeftFields>>({});

  // Opening, or new rows while open, start the form afresh.
  useEffect(() => {
    if (!open) return;
    setForm([...rows]);
    setNote('');
    setLeft({});
  }, [open, rows]);

  const texts = modeTexts[mode];
  const invalid = form.some(hasRowErrors);
  const change = (index: number, values: Partial<IngestRowValues>, iconTouched?: boolean) =>
    setForm((current) =>
      current.map((row, i) => (i === index ? { ...row, iconTouched: iconTouched || row.iconTouched, values: { ...row.values, ...values } } : row)),
    );
  const closeUnlessBusy = () => {
    if (!busy) onClose();
  };
  const confirm = () => {
    if (invalid || busy) return;
    const trimmed = note.trim();
    onConfirm(form, trimmed === '' ? null : trimmed);
  };

  return (
    <Dialog
      open={open}
      title={t(texts.title)}
      description={t(texts.description)}
      className="skill-ingest-dialog ingest-dialog"
      onClose={closeUnlessBusy}
      closeOnEscape={!busy}
      actions={
        <>
          <Button disabled={busy} onClick={onClose}>
            {t('deviceSkills.cancel')}
          </Button>
          <Button variant="primary" busy={busy} disabled={invalid} onClick={confirm}>
            {t(texts.confirm)}
          </Button>
        </>
      }
    >
      <div className="ingest-dialog__rows">
        {form.map((row, index) => (
          <IngestRowFields
            key={row.key}
            row={row}
            left={left[row.key] ?? noneLeft}
            showApplyToAll={index === 0 && form.length > 1}
            onApplyToAll={() => setForm((current) => applyToAll(current))}
            onChange={(values, iconTouched) => change(index, values, iconTouched)}
            onLeave={(field) => setLeft((marks) => ({ ...marks, [row.key]: { ...(marks[row.key] ?? noneLeft), [field]: true } }))}
          />
        ))}
      </div>
      {mode !== 'edit' && (
        <div className="ui-field">
          <label className="ui-field__label" htmlFor={noteId}>
            {t('deviceSkills.changeNote')}
          </label>
          <textarea
            id={noteId}
            className="ui-textarea"
            rows={3}
            placeholder={t('deviceSkills.changeNotePlaceholder')}
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
        </div>
      )}
    </Dialog>
  );
}
