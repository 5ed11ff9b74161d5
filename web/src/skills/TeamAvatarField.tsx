// The avatar of a new space: a button that opens the file picker and shows the uploaded picture,
// or a spinner while the upload runs.
import { useRef } from 'react';

import { useI18n } from '../i18n/useI18n';
import { useAvatarFileUpload } from './useAvatarFileUpload';

export interface TeamAvatarFieldProps {
  previewUrl: string | null;
  uploading: boolean;
  disabled?: boolean;
  onUploadingChange: (uploading: boolean) => void;
  onUploaded: (hash: string, previewUrl: string) => void;
}

export function TeamAvatarField({ previewUrl, uploading, disabled = false, onUploadingChange, onUploaded }: TeamAvatarFieldProps) {
  const { t } = useI18n();
  const inputRef = useRef<HTMLInputElement>(null);
  const onChange = useAvatarFileUpload(
    t('teamSkills.teamAvatarTypeError'),
    t('teamSkills.teamAvatarUploadError'),
    onUploadingChange,
    onUploaded,
  );
  return (
    <div className="team-create-dialog__avatar">
      <input
        ref={inputRef}
        className="team-create-dialog__avatar-input"
        type="file"
        accept="image/png,image/jpeg,image/webp"
        hidden
        tabIndex={-1}
        aria-hidden="true"
        onChange={(event) => void onChange(event)}
      />
      <button
        type="button"
        className="team-create-dialog__avatar-trigger"
        aria-label={previewUrl !== null ? t('teamSkills.teamAvatarChange') : t('teamSkills.teamAvatarAdd')}
        aria-busy={uploading || undefined}
        disabled={uploading || disabled}
        onClick={() => inputRef.current?.click()}
      >
        {uploading ? (
          <span className="ui-button__progress" aria-hidden="true" />
        ) : (
          previewUrl !== null && <img className="team-create-dialog__avatar-preview" src={previewUrl} alt="" />
        )}
        <span className="team-create-dialog__avatar-caption" aria-hidden="true">
          {t('teamSkills.teamAvatarChange')}
        </span>
      </button>
    </div>
  );
}
