// One selectable candidate of the reclaim dialog: the cloud skill's icon, the local title, the
// cloud listing's description and when the local copy was last edited. The whole card toggles.
import { useId } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { formatRelativeTime } from '../../i18n/formatRelativeTime';
import { CheckIcon } from '../../kit/icons';
import { classNames } from '../../kit/classNames';
import type { ClaimConflict } from '../../host/records/cloudRecords';
import { useSkillIcon } from '../../skills/useSkillIcon';

export interface ReclaimCardProps {
  candidate: ClaimConflict;
  selected: boolean;
  disabled: boolean;
  onToggle: () => void;
}

export function ReclaimCard({ candidate, selected, disabled, onToggle }: ReclaimCardProps) {
  const { t, locale } = useI18n();
  const titleId = useId();
  const iconUrl = useSkillIcon(candidate.listing?.icon ?? null, {
    workspaceId: candidate.workspaceId,
    skillId: candidate.cloudSkillId,
  });
  const edited = candidate.localUpdatedAt
    ? formatRelativeTime({ value: candidate.localUpdatedAt, locale, justNowLabel: t('common.justNow') })
    : '';
  return (
    <div className={classNames('cloud-reclaim-card', selected && 'cloud-reclaim-card--selected')}>
      <button
        type="button"
        className="cloud-reclaim-card__toggle"
        aria-pressed={selected}
        aria-labelledby={titleId}
        disabled={disabled}
        onClick={onToggle}
      />
      <span className="cloud-reclaim-card__icon" aria-hidden="true">
        {candidate.localTitle.charAt(0).toUpperCase()}
        {iconUrl !== undefined && <img src={iconUrl} alt="" />}
      </span>
      <div className="cloud-reclaim-card__body">
        <h3 className="cloud-reclaim-card__title" id={titleId}>
          {candidate.localTitle}
        </h3>
        <p className="cloud-reclaim-card__description">{candidate.listing?.description || '—'}</p>
        {edited !== '' && <span className="badge badge--muted">{t('deviceSkills.lastModified', { time: edited })}</span>}
      </div>
      {selected && <CheckIcon className="cloud-reclaim-card__check" size={16} />}
    </div>
  );
}
