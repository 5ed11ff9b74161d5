// The personal space page. Its content comes with the personal space itself.
import { PageHeader } from '../../app/PageHeader';
import { useI18n } from '../../i18n/useI18n';

export function PersonalSkillsPage() {
  const { t } = useI18n();
  return (
    <div className="personal-skills-page">
      <PageHeader title={t('nav.personalSkills')} />
    </div>
  );
}
