// The banner beside the sign-in form: a heading, a line of text and a small decorative mock of
// the sidebar, hidden from assistive technology.
import { agentIconUrl } from '../../skills/agentTools';
import { useI18n } from '../../i18n/useI18n';

// The sample user in the mock.
const kSampleUserName = 'Alex Chen';

const agentRows: Array<{ label: string | null; toolType: string | null; count: number }> = [
  { label: null, toolType: null, count: 32 },
  { label: 'Claude', toolType: 'claude-code', count: 12 },
  { label: 'Codex', toolType: 'codex', count: 4 },
  { label: 'Codex', toolType: 'codex', count: 11 },
  { label: 'Antigarty', toolType: 'antigravity', count: 1 },
];

export function AuthBanner() {
  const { t } = useI18n();
  const spaces = [t('nav.personalSkills'), t('authDialog.mockTeamDev'), t('authDialog.mockTeamDesign')];
  return (
    <div className="auth-banner">
      <h3 className="auth-banner__heading">{t('authDialog.bannerHeading')}</h3>
      <p className="auth-banner__description">{t('authDialog.bannerDescription')}</p>
      <div className="auth-banner__mock" aria-hidden="true">
        <div className="auth-banner__brand">
          <span className="auth-banner__logo" />
          <span>{t('app.title')}</span>
        </div>
        <ul className="auth-banner__group">
          {spaces.map((space) => (
            <li key={space} className="auth-banner__row">
              <span className="auth-banner__glyph" />
              {space}
            </li>
          ))}
          <li className="auth-banner__row">
            <span className="iconfont icon-add-blod" />
            {t('nav.newWorkspace')}
          </li>
        </ul>
        <div className="auth-banner__segments">
          <span className="auth-banner__segment auth-banner__segment--active">{t('nav.agents')}</span>
          <span className="auth-banner__segment">{t('nav.projects')}</span>
          <span className="iconfont icon-zhedie" />
        </div>
        <ul className="auth-banner__group">
          {agentRows.map((row, index) => (
            <li key={index} className="auth-banner__row">
              {row.toolType === null ? <span className="auth-banner__glyph" /> : <img src={agentIconUrl(row.toolType)} alt="" />}
              <span className="auth-banner__row-label">{row.label ?? t('nav.globalScope')}</span>
              <span className="auth-banner__count">{row.count}</span>
            </li>
          ))}
        </ul>
        <div className="auth-banner__user">
          <span className="auth-banner__avatar" />
          {kSampleUserName}
        </div>
      </div>
    </div>
  );
}
