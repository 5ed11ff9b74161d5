// The account card at the top of the settings page. Signed out: the generic picture, "Not signed
// in" and a button that asks for sign-in.
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { accountPictureUrl } from '../../kit/pictures';

export function SettingsUserCard({ onSignIn }: { onSignIn: () => void }) {
  const { t } = useI18n();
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
