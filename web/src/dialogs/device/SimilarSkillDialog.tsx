// The question a claim asks when a local skill looks like a cloud skill already in the space:
// look at the cloud skill, give it the local content as a new version, or make a separate one.
import { downloadBlob } from '../../cloud/contentEndpoints';
import type { SimilarReason, SimilarSkillMatch } from '../../cloud/findSimilarCloudSkill';
import type { ManifestFile } from '../../host/records/manifestRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { initialOf } from '../../skills/avatarColors';
import { useSkillIcon } from '../../skills/useSkillIcon';

const reasonTexts: Record<SimilarReason, TextKey> = {
  exact_content: 'skills.similarConflictReasonExactContent',
  same_slug: 'skills.similarConflictReasonSameSlug',
  same_name: 'skills.similarConflictReasonSameName',
};

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);

// The first whole character in upper case, "S" for an empty name.
export const similarPlaceholder = (name: string) => (name.trim() === '' ? 'S' : initialOf(name));

export interface SimilarSkillDialogProps {
  conflict: { localSkillName: string; candidate: SimilarSkillMatch } | null;
  busy: boolean;
  onClose: () => void;
  onView: () => void;
  onOverwrite: () => void;
  onCreateNew: () => void;
}

export function SimilarSkillDialog({ conflict, busy, onClose, onView, onOverwrite, onCreateNew }: SimilarSkillDialogProps) {
  const { t } = useI18n();
  const entry = conflict?.candidate.catalogItem ?? null;
  const skill = entry?.skill ?? null;
  const iconUrl = useSkillIcon(skill?.icon ?? null, {
    fileReader: readBlob,
    manifest: entry?.latestVersion?.manifest,
    workspaceId: skill?.workspaceId,
    skillId: skill?.id,
  });
  const closeUnlessBusy = () => {
    if (!busy) onClose();
  };
  return (
    <Dialog
      open={conflict !== null}
      title={t('skills.similarConflictTitle')}
      description={t('skills.similarConflictDescription', { localName: conflict?.localSkillName ?? '', cloudName: skill?.name ?? '' })}
      className="similar-skill-dialog ui-dialog--form"
      onClose={closeUnlessBusy}
      closeOnEscape={!busy}
      actions={
        <>
          <Button variant="secondary" disabled={busy} onClick={onView}>
            {t('skills.viewSimilar')}
          </Button>
          <Button variant="secondary" disabled={busy} onClick={onOverwrite}>
            {t('skills.overwriteExisting')}
          </Button>
          <Button variant="primary" disabled={busy} onClick={onCreateNew}>
            {t('skills.createNew')}
          </Button>
        </>
      }
    >
      {conflict !== null && skill !== null && (
        <>
          <div className="similar-skill-dialog__candidate">
            <span className="skill-card__icon similar-skill-dialog__icon" aria-hidden="true">
              {iconUrl ? <img className="skill-card__image skill-card__image--loaded" src={iconUrl} alt="" /> : similarPlaceholder(skill.name)}
            </span>
            <div className="similar-skill-dialog__text">
              <p className="similar-skill-dialog__name">{skill.name}</p>
              <p className="similar-skill-dialog__description">{skill.description || t('skillItem.noDescription')}</p>
              <p className="similar-skill-dialog__reason">{t(reasonTexts[conflict.candidate.reason])}</p>
            </div>
          </div>
          <p className="similar-skill-dialog__note">{t('skills.overwriteKeepsHistory')}</p>
        </>
      )}
    </Dialog>
  );
}
