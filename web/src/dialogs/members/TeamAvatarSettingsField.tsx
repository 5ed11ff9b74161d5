// The space's picture on the Space Settings tab: a spinner while a new one uploads, else the
// preview of the new one, else the space's current avatar; pressing it picks a PNG, JPEG or WebP,
// which is made an avatar and uploaded.
import { useRef } from 'react';
import type { ReactNode } from 'react';

import type { CloudWorkspace } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { SpinnerIcon } from '../../kit/icons';
import { useAvatarFileUpload } from '../../skills/useAvatarFileUpload';
import { WorkspaceAvatar } from '../../skills/WorkspaceAvatar';

export interface TeamAvatarSettingsFieldProps {
  workspace: CloudWorkspace;
  previewUrl: string | null;
  uploading: boolean;
  onUploadingChange: (uploading: boolean) => void;
  onUploaded: (hash: string, previewUrl: string) => void;
}

export function TeamAvatarSettingsField({ workspace, previewUrl, uploading, onUploadingChange, onUploaded }: TeamAvatarSettingsFieldProps) {
  const { t } = useI18n();
  const input = useRef<HTMLInputElement>(null);
  const onFileChange = useAvatarFileUpload(t('teamSkills.teamAvatarTypeError'), t('teamSkills.teamAvatarUploadError'), onUploadingChange, onUploaded);
  const hasPicture = previewUrl !== null || workspace.avatarUrl !== null;
  let content: ReactNode = <WorkspaceAvatar workspace={workspace} />;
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
        onChange={(event) => void onFileChange(event)}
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
