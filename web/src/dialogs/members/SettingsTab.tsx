// The Space Settings tab: the space's picture, name (with "Disband team" for the owner) and
// description. Leaving a field saves.
import { useId } from 'react';

import type { CloudWorkspace, WorkspaceRole } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { TextField } from '../../kit/TextField';
import { canDisband } from './memberRoles';
import { TeamAvatarSettingsField } from './TeamAvatarSettingsField';
import type { SpaceSettingsForm } from './useSpaceSettingsForm';

export interface SettingsTabProps {
  workspace: CloudWorkspace;
  userRole: WorkspaceRole;
  form: SpaceSettingsForm;
  disbandDisabled: boolean;
  onRequestDisband: () => void;
}

export function SettingsTab({ workspace, userRole, form, disbandDisabled, onRequestDisband }: SettingsTabProps) {
  const { t } = useI18n();
  const descriptionId = useId();
  return (
    <div className="team-manage-dialog__settings">
      <TeamAvatarSettingsField
        workspace={workspace}
        previewUrl={form.avatarPreview}
        uploading={form.avatarUploading}
        onUploadingChange={form.setAvatarUploading}
        onUploaded={form.onAvatarUploaded}
      />
      <div className="team-manage-dialog__settings-name-row">
        <TextField
          className="team-manage-dialog__settings-field"
          label={t('teamSkills.teamName')}
          placeholder={t('teamSkills.teamNamePlaceholder')}
          maxLength={80}
          value={form.edited.name}
          onChange={(event) => form.setName(event.target.value)}
          onBlur={() => void form.save()}
        />
        {canDisband(userRole) && (
          <Button variant="ghost" disabled={disbandDisabled} onClick={onRequestDisband}>
            {t('teamSkills.disbandTeam')}
          </Button>
        )}
      </div>
      <div className="ui-field team-manage-dialog__settings-field">
        <label className="ui-field__label" htmlFor={descriptionId}>
          {t('teamSkills.teamDescription')}
        </label>
        <textarea
          id={descriptionId}
          className="ui-textarea"
          rows={4}
          maxLength={500}
          value={form.edited.description}
          onChange={(event) => form.setDescription(event.target.value)}
          onBlur={() => void form.save()}
        />
      </div>
    </div>
  );
}
