// The bar at the bottom left that offers a downloaded update.
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { IconButton } from '../../kit/IconButton';
import { ArrowUpIcon, CrossIcon } from '../../kit/icons';

export interface UpdateReadyBarProps {
  version: string;
  busy: boolean;
  onShowReleaseNotes: () => void;
  onUpgrade: () => void;
  onDismiss: () => void;
}

export function UpdateReadyBar({ version, busy, onShowReleaseNotes, onUpgrade, onDismiss }: UpdateReadyBarProps) {
  const { t } = useI18n();
  return (
    <div className="update-ready-bar" role="status" aria-atomic="true">
      <div className="update-ready-bar__message-group">
        <span className="update-ready-bar__icon">
          <ArrowUpIcon />
        </span>
        <span className="update-ready-bar__message">{t('updates.readyBarText', { version })}</span>
      </div>
      <div className="update-ready-bar__actions">
        <Button className="update-ready-bar__notes" variant="ghost" size="small" onClick={onShowReleaseNotes}>
          {t('updates.viewReleaseNotes')}
        </Button>
        <Button className="update-ready-bar__upgrade" variant="primary" size="small" busy={busy} onClick={onUpgrade}>
          {t('updates.upgradeNow')}
        </Button>
        <IconButton
          className="update-ready-bar__close"
          label={t('common.closeDialog')}
          icon={<CrossIcon size={14} />}
          onClick={onDismiss}
        />
      </div>
    </div>
  );
}
