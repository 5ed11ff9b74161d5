// The fields of one ingest row: "apply to all" on the first of several rows, icon and display
// name, description, tags and version. Name and version errors show once their field was left;
// the description and tag errors show at once, since they alone keep the confirm button off.
import { useId } from 'react';

import type { IngestRow, IngestRowValues } from '../../cloud/ingestRow';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { classNames } from '../../kit/classNames';
import { SkillTagPicker } from '../../skills/SkillTagPicker';
import { descriptionLimit, nameLimit, rowErrors } from './ingestRows';
import { SkillIconField } from './SkillIconField';

export interface LeftFields {
  name: boolean;
  version: boolean;
}

export interface IngestRowFieldsProps {
  row: IngestRow;
  left: LeftFields;
  showApplyToAll: boolean;
  onApplyToAll: () => void;
  onChange: (values: Partial<IngestRowValues>, iconTouched?: boolean) => void;
  onLeave: (field: keyof LeftFields) => void;
}

function FieldError({ id, text }: { id: string; text: string | null }) {
  if (text === null) return null;
  return (
    <div className="ui-field__error" id={id}>
      {text}
    </div>
  );
}

export function IngestRowFields({ row, left, showApplyToAll, onApplyToAll, onChange, onLeave }: IngestRowFieldsProps) {
  const { t } = useI18n();
  const id = useId();
  const errors = rowErrors(row);
  const nameError = left.name && errors.name ? t(errors.name) : null;
  const versionError = left.version && errors.version ? t(errors.version) : null;
  const descriptionError = errors.description ? t(errors.description) : null;
  const tagsError = errors.tags ? t(errors.tags) : null;
  const described = (error: string | null, errorId: string) => (error ? errorId : undefined);
  return (
    <div className="ingest-dialog__row">
      {showApplyToAll && (
        <div className="ingest-dialog__apply">
          <Button size="small" variant="ghost" onClick={onApplyToAll}>
            {t('deviceSkills.ingestApplyToAll')}
          </Button>
        </div>
      )}
      <div className={classNames('ui-field', nameError && 'ui-field--error')}>
        <label className="ui-field__label" htmlFor={`${id}-name`}>
          {t('deviceSkills.ingestIconName')}
          <span className="ingest-dialog__required" aria-hidden="true">
            {' *'}
          </span>
        </label>
        <div className="ingest-dialog__name">
          <SkillIconField
            icon={row.values.icon ?? row.authorIcon}
            iconBlobRef={row.values.iconBlobRef}
            displayName={row.values.displayName}
            onChange={(icon, iconBlobRef) => onChange({ icon, iconBlobRef }, true)}
          />
          <input
            id={`${id}-name`}
            className="ui-input"
            required
            maxLength={nameLimit}
            placeholder={t('deviceSkills.ingestDisplayNamePlaceholder')}
            value={row.values.displayName}
            aria-invalid={nameError ? true : undefined}
            aria-describedby={described(nameError, `${id}-name-error`)}
            onChange={(event) => onChange({ displayName: event.target.value })}
            onBlur={() => onLeave('name')}
          />
        </div>
        <FieldError id={`${id}-name-error`} text={nameError} />
      </div>
      <div className={classNames('ui-field', descriptionError && 'ui-field--error')}>
        <label className="ui-field__label" htmlFor={`${id}-description`}>
          {t('deviceSkills.ingestDescription')}
        </label>
        <textarea
          id={`${id}-description`}
          className="ui-textarea"
          rows={3}
          maxLength={descriptionLimit}
          placeholder={t('deviceSkills.ingestDescriptionPlaceholder')}
          value={row.values.displayDescription}
          aria-invalid={descriptionError ? true : undefined}
          aria-describedby={described(descriptionError, `${id}-description-error`)}
          onChange={(event) => onChange({ displayDescription: event.target.value })}
        />
        <FieldError id={`${id}-description-error`} text={descriptionError} />
      </div>
      <div className={classNames('ui-field', tagsError && 'ui-field--error')}>
        <label className="ui-field__label" htmlFor={`${id}-tags`}>
          {t('deviceSkills.ingestTags')}
        </label>
        <SkillTagPicker
          id={`${id}-tags`}
          value={row.values.tags}
          onChange={(tags) => onChange({ tags })}
          placeholder={t('deviceSkills.ingestTagsPlaceholder')}
          level1Title={t('deviceSkills.ingestTagsLevel1Title')}
          level2Title={t('deviceSkills.ingestTagsLevel2Title')}
        />
        <FieldError id={`${id}-tags-error`} text={tagsError} />
      </div>
      <div className={classNames('ui-field', versionError && 'ui-field--error')}>
        <label className="ui-field__label" htmlFor={`${id}-version`}>
          {t('deviceSkills.ingestVersion')}
          <span className="ingest-dialog__required" aria-hidden="true">
            {' *'}
          </span>
        </label>
        <input
          id={`${id}-version`}
          className="ui-input"
          required
          placeholder="1.0.0"
          value={row.values.version}
          aria-invalid={versionError ? true : undefined}
          aria-describedby={described(versionError, `${id}-version-error`)}
          onChange={(event) => onChange({ version: event.target.value })}
          onBlur={() => onLeave('version')}
        />
        <FieldError id={`${id}-version-error`} text={versionError} />
      </div>
    </div>
  );
}
