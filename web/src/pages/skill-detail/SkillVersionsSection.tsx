// The cloud versions of the skill, newest first: the current one with its notes open, the others
// opening on demand, and a switch to an older version where rolling back is offered.
import { useState } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { classNames } from '../../kit/classNames';
import { sortedVersions, versionDateText } from '../../skills/detail/skillDetail';
import type { DetailVersion } from '../../skills/detail/skillDetail';

export interface SkillVersionsSectionProps {
  versions: readonly DetailVersion[];
  current: DetailVersion | null;
  showAuthor: boolean;
  onSwitch?: (version: DetailVersion) => void;
}

export function SkillVersionsSection({ versions, current, showAuthor, onSwitch }: SkillVersionsSectionProps) {
  const { t } = useI18n();
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  if (versions.length === 0) return <p className="skill-detail__status">{t('deviceSkills.loadingDetails')}</p>;
  const toggle = (id: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  return (
    <ul className="version-list">
      {sortedVersions(versions).map((version) => {
        const isCurrent = version.id === current?.id;
        const open = isCurrent || expanded.has(version.id);
        const notes = version.releaseNotes?.trim();
        return (
          <li key={version.id} className={classNames('version-list__item', isCurrent && 'version-list__item--current')}>
            <div className="version-list__row">
              <button
                type="button"
                className="version-list__toggle"
                aria-expanded={open}
                disabled={isCurrent}
                onClick={() => toggle(version.id)}
              >
                {isCurrent && <span className="version-list__dot" aria-hidden="true" />}
                {version.versionNo ? <span className="version-list__number">{`v ${version.versionNo}`}</span> : null}
                {isCurrent && <span className="badge badge--success">{t('skillDetail.versionCurrent')}</span>}
                <span className="version-list__date">{versionDateText(version.createdAt)}</span>
              </button>
              {!isCurrent && onSwitch && (
                <Button size="small" onClick={() => onSwitch(version)}>
                  {t('skillDetail.switchVersion')}
                </Button>
              )}
            </div>
            {showAuthor && version.createdByDisplayName && (
              <div className="version-list__author">{t('skillDetail.versionAuthor', { name: version.createdByDisplayName })}</div>
            )}
            {open && <p className="version-list__notes">{notes ? notes : t('skillDetail.versionNotesEmpty')}</p>}
          </li>
        );
      })}
    </ul>
  );
}
