// The cloud section's place in the sidebar: its header with the new-space button and the personal
// space entry. Signed out, both ask for sign-in; signed in, the personal entry opens the personal
// space page.
import { useAuthStore } from '../../cloud/useAuthStore';
import { useI18n } from '../../i18n/useI18n';
import { IconButton } from '../../kit/IconButton';
import { classNames } from '../../kit/classNames';
import { personalSpacePictureUrl } from '../../kit/pictures';
import { useNavigationStore } from '../../stores/useNavigationStore';

export function SidebarCloudSection({ onRequestAuthentication }: { onRequestAuthentication: () => void }) {
  const { t } = useI18n();
  const signedIn = useAuthStore((state) => state.session !== null);
  const page = useNavigationStore((state) => state.route.page);
  const navigate = useNavigationStore((state) => state.navigate);
  const active = signedIn && page === 'personal-skills';
  const openPersonal = signedIn ? () => navigate({ page: 'personal-skills' }) : onRequestAuthentication;
  return (
    <section className="sidebar__assets">
      <div className="sidebar__section-header">
        <span className="sidebar__section-label">{t('nav.cloudSection')}</span>
        <IconButton
          className="sidebar__section-add"
          label={t('nav.newWorkspace')}
          icon={<span className="iconfont icon-add-blod" aria-hidden="true" />}
          onClick={signedIn ? undefined : onRequestAuthentication}
        />
      </div>
      <ul className="sidebar__assets-list">
        <li>
          <button
            type="button"
            className={classNames('sidebar__asset-item', active && 'sidebar__asset-item--active')}
            aria-pressed={active}
            onClick={openPersonal}
          >
            <img className="sidebar__asset-avatar" src={personalSpacePictureUrl} alt="" />
            <span className="sidebar__asset-label">{t('nav.personalSkills')}</span>
          </button>
        </li>
      </ul>
    </section>
  );
}
