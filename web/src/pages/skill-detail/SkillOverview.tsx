// The overview section: the display description, the badges (tags, time, version), and the
// rendered SKILL.md without its front matter.
import { formatRelativeTime } from '../../i18n/formatRelativeTime';
import { useI18n } from '../../i18n/useI18n';
import { SkillMarkdown } from '../../skills/SkillMarkdown';
import { skillTagName } from '../../skills/skillTags';
import { splitFrontMatter } from '../../skills/frontMatter';
import type { DetailContext, SkillDetail } from '../../skills/detail/skillDetail';

export function ReadState({ loading, error }: { loading: boolean; error: string | null }) {
  const { t } = useI18n();
  if (loading) return <p className="skill-detail__status">{t('deviceSkills.loadingDetails')}</p>;
  if (error !== null) {
    return (
      <p className="skill-detail__status skill-detail__status--error" role="alert">
        {`${t('deviceSkills.detailReadFailed')}: ${error}`}
      </p>
    );
  }
  return null;
}

export interface SkillOverviewProps {
  detail: SkillDetail;
  context: DetailContext;
  version: string | null;
  text: string | null;
  loading: boolean;
  error: string | null;
}

export function SkillOverview({ detail, context, version, text, loading, error }: SkillOverviewProps) {
  const { t, locale } = useI18n();
  const { skill } = detail;
  const time =
    skill.modifiedAt === null
      ? null
      : t(context === 'cloud' ? 'deviceSkills.badgeUpdated' : 'deviceSkills.lastModified', {
          time: formatRelativeTime({ value: skill.modifiedAt, locale, justNowLabel: t('common.justNow') }),
        });
  const badges = [...skill.tags.map((slug) => skillTagName(slug, locale)), ...(time === null ? [] : [time]), ...(version ? [`v${version}`] : [])];
  const hasLead = Boolean(skill.displayDescription) || badges.length > 0;
  return (
    <section className="skill-detail__overview">
      {skill.displayDescription && <p className="skill-detail__description">{skill.displayDescription}</p>}
      {badges.length > 0 && (
        <div className="skill-detail__badges">
          {badges.map((badge, index) => (
            <span key={`${index}:${badge}`} className="badge badge--muted">
              {badge}
            </span>
          ))}
        </div>
      )}
      {hasLead && <hr className="skill-detail__divider" />}
      <ReadState loading={loading} error={error} />
      {!loading && error === null && text !== null && <SkillMarkdown text={splitFrontMatter(text).body} />}
    </section>
  );
}
