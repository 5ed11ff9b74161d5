// The space's picture on the Space Settings tab: a spinner while a new one uploads, else the
// preview of the new one, else the space's current avatar; pressing it picks a PNG, JPEG or WebP.
import { useRef } from 'react';
import type { ChangeEvent, ReactNode } from 'react';

import type { CloudWorkspace } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { SpinnerIcon } from '../../kit/icons';

export interface TeamAvatarSettingsFieldProps {
  workspace: CloudWorkspace;
  previewUrl: string | null;
  uploading: boolean;
  // How the space's current avatar is drawn when there is no new picture.
  avatar: ReactNode;
  onFileChange: (event: ChangeEvent<HTMLInputElement>) => void;
}

export function TeamAvatarSettingsField({ workspace, previewUrl, uploading, avatar, onFileChange }: TeamAvatarSettingsFieldProps) {
  const { t } = useI18n();
  const input = useRef<HTMLInputElement>(null);
  const hasPicture = previewUrl !== null || workspace.avatarUrl !== null;
  let content: ReactNode = avatar;
  if (uploading) content = <SpinnerIcon size={20} />;
  else if (previewUrl !== null) content = <img src={previewUrl} alt="" />;
  return (
    <div className="team-manage-dialog__settings-avatar-field">
      <input
        ref={input}
        type="file"
        hidden
        accept="image/png,image/jpeg,image/webp"
        tabIndex={-1}
        aria-hidden="true"
        onChange={onFileChange}
      />
      <button
        type="button"
        className="team-manage-dialog__settings-avatar"
        aria-label={t(hasPicture ? 'teamSkills.teamAvatarChange' : 'teamSkills.teamAvatarAdd')}
        disabled={uploading}
        onClick={() => input.current?.click()}
      >
        {content}
      </button>
      <span className="team-manage-dialog__settings-avatar-caption" aria-hidden="true">
        {t('teamSkills.teamAvatarChange')}
      </span>
    </div>
  );
}
