// The account area at the foot of the sidebar: avatar, account name and the settings button.
// Signed out, the name reads "Sign in" and asks for sign-in; signed in, it shows the user's name
// and leads to the settings.
import { useEffect, useState } from 'react';

import { selectUserAvatar, uploadUserAvatar, useUserAvatar } from '../../cloud/userAvatar';
import { useAuthStore } from '../../cloud/useAuthStore';
import { userDisplayName } from '../../cloud/usernames';
import { useI18n } from '../../i18n/useI18n';
import { IconButton } from '../../kit/IconButton';
import { Tooltip } from '../../kit/Tooltip';
import { accountPictureUrl } from '../../kit/pictures';
import { useToast } from '../../kit/toastContext';
import { AvatarPicker } from '../../skills/AvatarPicker';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { sanitizeError } from '../sanitizeError';

// Signed in, the avatar opens the picker; a picture just chosen or uploaded is shown at once and
// stays until another user signs in.
function AccountAvatar({ userId, reference }: { userId: string; reference: string | null }) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [override, setOverride] = useState<string | null>(null);
  useEffect(() => setOverride(null), [userId]);
  const { url, customUrl } = useUserAvatar(reference, userId, override);
  const onError = (error: unknown) => showToast(sanitizeError(error, t('errors.network'), t), 'error');
  return (
    <AvatarPicker
      src={url}
      selected={reference}
      customAvatarUrl={customUrl}
      placement="top"
      triggerClassName="sidebar__avatar"
      onSelect={async (blobRef, displayUrl) => {
        if (displayUrl) setOverride(displayUrl);
        await selectUserAvatar(blobRef, displayUrl);
      }}
      onUploadAvatar={async (file) => {
        const uploaded = await uploadUserAvatar(file);
        setOverride(uploaded);
        return uploaded;
      }}
      onError={onError}
    />
  );
}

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
        <AccountAvatar userId={user.id} reference={user.avatarUrl ?? null} />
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
