// The personal space page. Its content comes with the personal space itself.
import { useI18n } from '../../i18n/useI18n';
import { PageHeader } from '../../kit/PageHeader';

export function PersonalSkillsPage() {
  const { t } = useI18n();
  return (
    <div className="personal-skills-page">
      <PageHeader title={t('nav.personalSkills')} />
    </div>
  );
}
