// The team space page, loaded as a script of its own. Its content comes with the team space.
import { useI18n } from '../../i18n/useI18n';
import { PageHeader } from '../../kit/PageHeader';

export function TeamSkillsPage() {
  const { t } = useI18n();
  return (
    <div className="team-skills-page">
      <PageHeader title={t('nav.teamSkills')} />
    </div>
  );
}
