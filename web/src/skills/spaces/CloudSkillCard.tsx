// One cloud skill of a space as a card: icon, name, description, first primary tag, when it was
// updated and its version, the card's actions and where the skill is installed. The whole face
// opens the detail; the actions and chips sit above that button as siblings.
import type { ReactNode } from 'react';

import { formatRelativeTime } from '../../i18n/formatRelativeTime';
import { useI18n } from '../../i18n/useI18n';
import { primaryTagOf, skillTagName } from '../skillTags';
import { useSkillIcon } from '../useSkillIcon';
import { type CloudSkillRecord, versionLabel } from './cloudSkillRecords';

export interface CloudSkillCardProps {
  record: CloudSkillRecord;
  workspaceId: string;
  actions?: ReactNode;
  badge?: string;
  footer?: ReactNode;
  openLabel?: string;
  onOpenDetail?: () => void;
}

export function CloudSkillCard({ record, workspaceId, actions, badge, footer, openLabel, onOpenDetail }: CloudSkillCardProps) {
  const { t, locale } = useI18n();
  const { skill, latestVersion } = record;
  const icon = useSkillIcon(skill.icon, { manifest: latestVersion?.manifest, workspaceId, skillId: skill.id });
  const tag = primaryTagOf(skill.tags ?? []);
  const version = versionLabel(latestVersion);
  const updated = formatRelativeTime({ value: skill.updatedAt, locale, justNowLabel: t('common.justNow') });
  const description = skill.description?.trim() ? skill.description : '—';
  return (
    <li className="cloud-skill-card">
      {onOpenDetail !== undefined && (
        <button type="button" className="cloud-skill-card__open" aria-label={openLabel ?? skill.name} title={skill.name} onClick={onOpenDetail} />
      )}
      <div className="cloud-skill-card__head">
        {icon ? (
          <img className="cloud-skill-card__icon" src={icon} alt="" />
        ) : (
          <span className="cloud-skill-card__icon cloud-skill-card__icon--letter" aria-hidden="true">
            {Array.from(skill.name.trim())[0]?.toUpperCase() ?? '?'}
          </span>
        )}
        <h2 className="cloud-skill-card__name">{skill.name}</h2>
        {actions !== undefined && <div className="cloud-skill-card__actions">{actions}</div>}
      </div>
      <p className="cloud-skill-card__description">{description}</p>
      <div className="cloud-skill-card__meta">
        {tag !== undefined && <span className="cloud-skill-card__tag">{skillTagName(tag, locale)}</span>}
        {updated !== '' && <span className="cloud-skill-card__updated">{t('deviceSkills.badgeUpdated', { time: updated })}</span>}
        {version !== null && <span className="cloud-skill-card__version">{version}</span>}
        {badge !== undefined && <span className="badge badge--warning cloud-skill-card__badge">{badge}</span>}
      </div>
      {footer !== undefined && <div className="cloud-skill-card__footer">{footer}</div>}
    </li>
  );
}

// Placeholder cards while a space is loaded for the first time.
export function CloudSkillListSkeleton({ label, count = 6 }: { label: string; count?: number }) {
  return (
    <ul className="cloud-skill-list cloud-skill-list--skeleton" role="status" aria-label={label}>
      {Array.from({ length: count }, (_, index) => (
        <li key={index} className="cloud-skill-card cloud-skill-card--placeholder" aria-hidden="true" />
      ))}
    </ul>
  );
}
