// The account area at the foot of the sidebar: avatar, account name and the settings button.
// Signed out, the name reads "Sign in" and asks for sign-in; signed in, it shows the user's name
// and leads to the settings.
import { useAuthStore } from '../../cloud/useAuthStore';
import { userDisplayName } from '../../cloud/usernames';
import { useI18n } from '../../i18n/useI18n';
import { IconButton } from '../../kit/IconButton';
import { Tooltip } from '../../kit/Tooltip';
import { accountPictureUrl } from '../../kit/pictures';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { AccountAvatarPicker } from '../AccountAvatarPicker';

export function SidebarAccount({ onRequestAuthentication }: { onRequestAuthentication: () => void }) {
  const { t } = useI18n();
  const navigate = useNavigationStore((state) => state.navigate);
  const user = useAuthStore((state) => state.session?.user ?? null);
  const displayName = user === null ? '' : userDisplayName(user);
  const name = displayName !== '' ? displayName : t('authDialog.accountTrigger');
  const onName = user === null ? onRequestAuthentication : () => navigate({ page: 'settings' });
  return (
    <div className="sidebar__account">
      {user === null ? (
        <img className="sidebar__avatar" src={accountPictureUrl} alt="" />
      ) : (
        <AccountAvatarPicker userId={user.id} reference={user.avatarUrl ?? null} placement="top" triggerClassName="sidebar__avatar" />
      )}
      <Tooltip content={name}>
        <button type="button" className="sidebar__account-name" onClick={onName}>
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
