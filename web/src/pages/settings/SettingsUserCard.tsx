// The account card at the top of the settings page. Signed in: the avatar picker, the user's name
// with an inline editor, the e-mail address or phone number, and sign-out behind a confirmation.
// Signed out: the generic picture, "Not signed in" and a button that asks for sign-in.
import { useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';

import { AccountAvatarPicker } from '../../app/AccountAvatarPicker';
import type { AuthUser } from '../../cloud/records';
import { signOut } from '../../cloud/signIn';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useSaveUsername } from '../../cloud/useSaveUsername';
import { userDisplayName } from '../../cloud/usernames';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { IconButton } from '../../kit/IconButton';
import { PromptDialog } from '../../kit/PromptDialog';
import { PencilIcon } from '../../kit/glyphs';
import { accountPictureUrl } from '../../kit/pictures';

const usernameMaxLength = 32;
const fallbackName = 'Velmor';

// The e-mail address, else the phone number, unless it is what the name already shows.
function accountId(user: AuthUser, shownName: string): string | null {
  const id = user.email || user.phone || null;
  return id !== null && id !== shownName ? id : null;
}

function UsernameEditor({ initial, onClose }: { initial: string; onClose: () => void }) {
  const { t } = useI18n();
  const [draft, setDraft] = useState(initial);
  const { saving, saveUsername } = useSaveUsername(onClose);
  // Set by Esc so that the leaving which follows does not save.
  const cancelled = useRef(false);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      cancelled.current = true;
      onClose();
    }
  };
  return (
    <input
      className="settings-user-card__name-input"
      aria-label={t('settings.usernameLabel')}
      value={draft}
      maxLength={usernameMaxLength}
      disabled={saving}
      autoFocus
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => {
        if (!cancelled.current) void saveUsername(draft);
      }}
    />
  );
}

function SignedInCard({ user }: { user: AuthUser }) {
  const { t } = useI18n();
  const [editing, setEditing] = useState(false);
  const [confirmingSignOut, setConfirmingSignOut] = useState(false);
  const displayName = userDisplayName(user);
  const shownName = displayName !== '' ? displayName : fallbackName;
  const id = accountId(user, shownName);
  return (
    <div className="settings-user-card">
      <AccountAvatarPicker userId={user.id} reference={user.avatarUrl ?? null} triggerClassName="settings-user-card__avatar" />
      <div className="settings-user-card__identity">
        <div className="settings-user-card__name-row">
          {editing ? (
            <UsernameEditor initial={displayName} onClose={() => setEditing(false)} />
          ) : (
            <>
              <strong className="settings-user-card__name">{shownName}</strong>
              <IconButton
                className="settings-user-card__edit"
                label={t('settings.usernameEdit')}
                icon={<PencilIcon />}
                onClick={() => setEditing(true)}
              />
            </>
          )}
        </div>
        {id !== null && <span className="settings-user-card__account-id">({id})</span>}
      </div>
      <Button variant="secondary" size="small" onClick={() => setConfirmingSignOut(true)}>
        {t('settings.logout')}
      </Button>
      <PromptDialog
        open={confirmingSignOut}
        title={t('settings.logoutConfirmTitle')}
        description={t('settings.logoutConfirmDescription')}
        cancelLabel={t('settings.keepSignedIn')}
        confirmLabel={t('settings.logout')}
        confirmVariant="danger"
        onClose={() => setConfirmingSignOut(false)}
        onConfirm={() => {
          setConfirmingSignOut(false);
          signOut();
        }}
      />
    </div>
  );
}

export function SettingsUserCard({ onSignIn }: { onSignIn: () => void }) {
  const { t } = useI18n();
  const user = useAuthStore((state) => state.session?.user ?? null);
  if (user !== null) return <SignedInCard key={user.id} user={user} />;
  return (
    <div className="settings-user-card">
      <img className="settings-user-card__avatar" src={accountPictureUrl} alt="" />
      <div className="settings-user-card__identity">
        <strong className="settings-user-card__name">{t('settings.notSignedIn')}</strong>
      </div>
      <Button size="small" onClick={onSignIn}>
        {t('authDialog.loginNow')}
      </Button>
    </div>
  );
}
