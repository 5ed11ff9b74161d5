// The settings page. Its cards (language, theme, start at login, folders, updates) come with the
// settings page itself.
import { useI18n } from '../../i18n/useI18n';
import { PageHeader } from '../../kit/PageHeader';

export function SettingsPage() {
  const { t } = useI18n();
  return (
    <div className="settings-page">
      <PageHeader title={t('settings.title')} />
    </div>
  );
}
