// The start page. Its content (skill cards, scope and actions) comes with the device page itself.
import { useI18n } from '../../i18n/useI18n';
import { PageHeader } from '../../kit/PageHeader';

export function DeviceSkillsPage() {
  const { t } = useI18n();
  return (
    <div className="device-skills-page">
      <PageHeader title={t('deviceSkills.pageTitle')} />
    </div>
  );
}
