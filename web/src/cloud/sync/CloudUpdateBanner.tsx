// The notice above every page that linked skills have cloud updates, with "Update all" and "Later".
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';

export interface CloudUpdateBannerProps {
  count: number;
  busy: boolean;
  onUpdateAll: () => void;
  onDismiss: () => void;
}

export function CloudUpdateBanner({ count, busy, onUpdateAll, onDismiss }: CloudUpdateBannerProps) {
  const { t } = useI18n();
  if (count <= 0) return null;
  return (
    <div className="cloud-update-banner" role="status">
      <div className="cloud-update-banner__copy">
        <strong className="cloud-update-banner__title">{t('deviceSkills.cloudUpdateAvailable', { count })}</strong>
        <span className="cloud-update-banner__hint">{t('deviceSkills.cloudUpdateHint')}</span>
      </div>
      <div className="cloud-update-banner__actions">
        <Button variant="primary" size="small" busy={busy} onClick={onUpdateAll}>
          {t('deviceSkills.cloudUpdateAll')}
        </Button>
        <Button variant="ghost" size="small" disabled={busy} onClick={onDismiss}>
          {t('deviceSkills.cloudUpdateLater')}
        </Button>
      </div>
    </div>
  );
}
