// The account area at the foot of the sidebar: avatar, account name and the settings button.
// Signed out, the name reads "Sign in" and asks for sign-in.
import { useI18n } from '../../i18n/useI18n';
import { IconButton } from '../../kit/IconButton';
import { Tooltip } from '../../kit/Tooltip';
import { accountPictureUrl } from '../../kit/pictures';
import { useNavigationStore } from '../../stores/useNavigationStore';

export function SidebarAccount({ onRequestAuthentication }: { onRequestAuthentication: () => void }) {
  const { t } = useI18n();
  const navigate = useNavigationStore((state) => state.navigate);
  const name = t('authDialog.accountTrigger');
  return (
    <div className="sidebar__account">
      <img className="sidebar__avatar" src={accountPictureUrl} alt="" />
      <Tooltip content={name}>
        <button type="button" className="sidebar__account-name" onClick={onRequestAuthentication}>
          {name}
        </button>
      </Tooltip>
      <IconButton
        className="sidebar__account-settings"
        label={t('nav.settings')}
        icon={<span className="iconfont icon-shezhi" aria-hidden="true" />}
        onClick={() => navigate({ page: 'settings' })}
      />
    </div>
  );
}
