// The library skills of this device as a plain list, each with its details and its display
// information one press away. The device page's cards take the same two actions.
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { initialOf } from '../../skills/avatarColors';
import { iconToneOf } from '../../skills/iconTone';
import { useSkillIcon } from '../../skills/useSkillIcon';

export interface LibrarySkillEntriesProps {
  views: readonly LibrarySkillListItem[];
  iconReload: number;
  onOpenDetail: (view: LibrarySkillListItem) => void;
  onEditInfo: (view: LibrarySkillListItem) => void;
}

function EntryIcon({ view, reload }: { view: LibrarySkillListItem; reload: number }) {
  const url = useSkillIcon(view.icon, { rootPath: view.libraryPath }, reload);
  return (
    <span className="library-skill-entry__icon" data-skill-icon-tone={iconToneOf(view.title)} aria-hidden="true">
      {url ? <img src={url} alt="" /> : initialOf(view.title)}
    </span>
  );
}

export function LibrarySkillEntries({ views, iconReload, onOpenDetail, onEditInfo }: LibrarySkillEntriesProps) {
  const { t } = useI18n();
  return (
    <ul className="library-skill-entries">
      {views.map((view) => (
        <li key={view.id} className="library-skill-entry" data-library-skill-id={view.id}>
          <EntryIcon view={view} reload={iconReload} />
          <span className="library-skill-entry__name">{view.title}</span>
          {view.version && <span className="library-skill-entry__version">{`v${view.version}`}</span>}
          <span className="library-skill-entry__actions">
            <Button size="small" aria-label={`${t('deviceSkills.viewDetails')}: ${view.title}`} onClick={() => onOpenDetail(view)}>
              {t('deviceSkills.viewDetails')}
            </Button>
            <Button size="small" aria-label={`${t('deviceSkills.editDisplayInfo')}: ${view.title}`} onClick={() => onEditInfo(view)}>
              {t('deviceSkills.editDisplayInfo')}
            </Button>
          </span>
        </li>
      ))}
    </ul>
  );
}
