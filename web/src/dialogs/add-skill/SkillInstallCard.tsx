// One cloud skill offered for adding to this device: icon, name, owner, description and tags, and
// the add button or, once added, a check mark. The card's face opens the skill's preview; the add
// button is a sibling above it, so its clicks never open the preview.
import type { FileReader } from '../../skills/detail/skillDetail';
import { useI18n } from '../../i18n/useI18n';
import { classNames } from '../../kit/classNames';
import { CheckIcon, SpinnerIcon } from '../../kit/icons';
import { IconButton } from '../../kit/IconButton';
import { PlusIcon } from '../../kit/glyphs';
import { Tooltip } from '../../kit/Tooltip';
import { SkillCardIcon } from '../../skills/SkillCard';
import { skillTagName } from '../../skills/skillTags';
import { useSkillIcon } from '../../skills/useSkillIcon';
import type { AddSkillItem } from './addSkillItems';

export interface SkillInstallCardLabels {
  add: string;
  added: string;
  versionUnavailable: string;
}

export interface SkillInstallCardProps {
  item: AddSkillItem;
  labels: SkillInstallCardLabels;
  busy: boolean;
  fileReader?: FileReader;
  onAdd: () => void;
  onOpenDetail: () => void;
}

export function SkillInstallCard({ item, labels, busy, fileReader, onAdd, onOpenDetail }: SkillInstallCardProps) {
  const { locale } = useI18n();
  const { skill, latestVersion, installed } = item;
  const iconUrl = useSkillIcon(skill.icon, { fileReader, manifest: latestVersion?.manifest, workspaceId: item.workspaceId, skillId: skill.id });
  const disabled = latestVersion === null;
  const tags = skill.tags ?? [];
  const description = skill.description?.trim() ? skill.description : '—';
  return (
    <article className={classNames('skill-install-card', installed && 'skill-install-card--installed')}>
      <button type="button" className="skill-install-card__open" aria-label={skill.name} title={skill.name} onClick={onOpenDetail} />
      <SkillCardIcon name={skill.name} url={iconUrl} />
      <div className="skill-install-card__body">
        <h3 className="skill-install-card__name">
          <span className="skill-install-card__name-text">{skill.name}</span>
          {item.ownerLabel && <span className="skill-install-card__owner">{item.ownerLabel}</span>}
        </h3>
        <p className="skill-install-card__description">{description}</p>
        {tags.length > 0 && (
          <p className="skill-install-card__tags">
            {tags.slice(0, 2).map((tag) => (
              <span key={tag} className="skill-install-card__tag">
                {skillTagName(tag, locale)}
              </span>
            ))}
            {tags.length > 2 && <span className="skill-install-card__tag">{`+${tags.length - 2}`}</span>}
          </p>
        )}
      </div>
      <div className="skill-install-card__action">
        {installed ? (
          <Tooltip content={labels.added}>
            <span className="skill-install-card__added" role="img" aria-label={labels.added}>
              <CheckIcon />
            </span>
          </Tooltip>
        ) : (
          <IconButton
            variant="secondary"
            label={disabled ? labels.versionUnavailable : labels.add}
            icon={busy ? <SpinnerIcon /> : <PlusIcon />}
            disabled={disabled || busy}
            aria-busy={busy || undefined}
            onClick={onAdd}
          />
        )}
      </div>
    </article>
  );
}
