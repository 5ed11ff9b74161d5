// The cloud section's place in the sidebar: its header with the new-space button and the personal
// space entry. Signed out, both ask for sign-in; the spaces themselves come with the cloud client.
import { useI18n } from '../../i18n/useI18n';
import { IconButton } from '../../kit/IconButton';
import { personalSpacePictureUrl } from '../../kit/pictures';

export function SidebarCloudSection({ onRequestAuthentication }: { onRequestAuthentication: () => void }) {
  const { t } = useI18n();
  return (
    <section className="sidebar__assets">
      <div className="sidebar__section-header">
        <span className="sidebar__section-label">{t('nav.cloudSection')}</span>
        <IconButton
          className="sidebar__section-add"
          label={t('nav.newWorkspace')}
          icon={<span className="iconfont icon-add-blod" aria-hidden="true" />}
          onClick={onRequestAuthentication}
        />
      </div>
      <ul className="sidebar__assets-list">
        <li>
          <button type="button" className="sidebar__asset-item" aria-pressed={false} onClick={onRequestAuthentication}>
            <img className="sidebar__asset-avatar" src={personalSpacePictureUrl} alt="" />
            <span className="sidebar__asset-label">{t('nav.personalSkills')}</span>
          </button>
        </li>
      </ul>
    </section>
  );
}
