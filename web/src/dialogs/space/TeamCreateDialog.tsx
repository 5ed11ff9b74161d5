// Creating a space in two steps: its type (team space or circle), then its avatar, name and
// description. The dialog holds only which step is shown; the flow's values come from the host.
import { useEffect, useId, useState } from 'react';

import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { TextField } from '../../kit/TextField';
import { classNames } from '../../kit/classNames';
import { TeamAvatarField } from '../../skills/TeamAvatarField';
import { circleOptionPictureUrl, teamOptionPictureUrl } from './spacePictures';

export type SpaceAudience = 'team' | 'creator';

export interface TeamCreateDialogLabels {
  typeTitle: string;
  infoTitle: string;
  teamTitle: string;
  teamDescription: string;
  creatorTitle: string;
  creatorDescription: string;
  name: string;
  namePlaceholder: string;
  description: string;
  descriptionPlaceholder: string;
  cancel: string;
  next: string;
  back: string;
  create: string;
  createCircle: string;
}

export interface TeamCreateDialogProps {
  open: boolean;
  creating: boolean;
  audience: SpaceAudience;
  teamName: string;
  teamDescription: string;
  avatarPreview: string | null;
  avatarUploading: boolean;
  labels: TeamCreateDialogLabels;
  onClose: () => void;
  onConfirm: () => void;
  onAudienceChange: (audience: SpaceAudience) => void;
  onNameChange: (name: string) => void;
  onDescriptionChange: (description: string) => void;
  onAvatarUploadingChange: (uploading: boolean) => void;
  onAvatarUploaded: (hash: string, previewUrl: string) => void;
}

export const kSpaceNameMaxLength = 80;
export const kSpaceDescriptionMaxLength = 500;

export function TeamCreateDialog(props: TeamCreateDialogProps) {
  const { open, creating, audience, teamName, teamDescription, avatarPreview, avatarUploading, labels } = props;
  const [step, setStep] = useState<'type' | 'info'>('type');
  const descriptionId = useId();
  useEffect(() => {
    if (open) setStep('type');
  }, [open]);

  const options: Array<{ value: SpaceAudience; title: string; description: string; picture: string }> = [
    { value: 'team', title: labels.teamTitle, description: labels.teamDescription, picture: teamOptionPictureUrl },
    { value: 'creator', title: labels.creatorTitle, description: labels.creatorDescription, picture: circleOptionPictureUrl },
  ];
  const className = 'team-create-dialog ui-dialog--form';

  if (step === 'type') {
    return (
      <Dialog
        open={open}
        className={className}
        title={labels.typeTitle}
        onClose={props.onClose}
        actions={
          <>
            <Button onClick={props.onClose} disabled={creating}>
              {labels.cancel}
            </Button>
            <Button variant="primary" onClick={() => setStep('info')}>
              {labels.next}
            </Button>
          </>
        }
      >
        <div className="team-create-dialog__audience" role="radiogroup" aria-label={labels.typeTitle}>
          {options.map((option) => (
            <button
              key={option.value}
              type="button"
              role="radio"
              aria-checked={audience === option.value}
              className={classNames(
                'team-create-dialog__audience-option',
                audience === option.value && 'team-create-dialog__audience-option--active',
              )}
              onClick={() => props.onAudienceChange(option.value)}
            >
              <img className="team-create-dialog__audience-picture" src={option.picture} alt="" width={280} height={240} />
              <span className="team-create-dialog__audience-title">{option.title}</span>
              <span className="team-create-dialog__audience-description">{option.description}</span>
            </button>
          ))}
        </div>
      </Dialog>
    );
  }

  const trimmed = teamName.trim();
  return (
    <Dialog
      open={open}
      className={className}
      title={labels.infoTitle}
      onClose={props.onClose}
      actions={
        <>
          <Button onClick={() => setStep('type')} disabled={creating}>
            {labels.back}
          </Button>
          <Button
            variant="primary"
            busy={creating}
            disabled={trimmed === '' || avatarUploading}
            onClick={props.onConfirm}
          >
            {audience === 'creator' ? labels.createCircle : labels.create}
          </Button>
        </>
      }
    >
      <TeamAvatarField
        previewUrl={avatarPreview}
        uploading={avatarUploading}
        disabled={creating}
        onUploadingChange={props.onAvatarUploadingChange}
        onUploaded={props.onAvatarUploaded}
      />
      <TextField
        label={labels.name}
        placeholder={labels.namePlaceholder}
        value={teamName}
        maxLength={kSpaceNameMaxLength}
        autoFocus
        onChange={(event) => props.onNameChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && trimmed !== '' && !avatarUploading && !creating) props.onConfirm();
        }}
      />
      <div className="ui-field">
        <label className="ui-field__label" htmlFor={descriptionId}>
          {labels.description}
        </label>
        <textarea
          id={descriptionId}
          className="ui-textarea"
          rows={4}
          maxLength={kSpaceDescriptionMaxLength}
          placeholder={labels.descriptionPlaceholder}
          value={teamDescription}
          onChange={(event) => props.onDescriptionChange(event.target.value)}
        />
      </div>
    </Dialog>
  );
}
