// The general preferences: theme, language, start at login and feedback.
import { hasDesktopHost } from '../../host/ipc';
import { openExternalUrl } from '../../host/operations/shellOperations';
import { localeOptions } from '../../i18n/locales';
import type { Locale } from '../../i18n/locales';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { DropdownSelect } from '../../kit/DropdownSelect';
import { classNames } from '../../kit/classNames';
import { useSettingsStore } from '../../stores/useSettingsStore';
import type { ThemeSetting } from '../../stores/useSettingsStore';
import { SettingsCard, SettingsGroup, SettingsSwitchCard } from './SettingsCards';
import { feedbackPageUrl } from './feedbackPage';
import { useAutoStart } from './useAutoStart';

const themes: { value: ThemeSetting; key: 'settings.themeLight' | 'settings.themeDark' | 'settings.themeSystem'; glyph: string }[] = [
  { value: 'light', key: 'settings.themeLight', glyph: 'icon-sun-bold' },
  { value: 'dark', key: 'settings.themeDark', glyph: 'icon-moon-bold' },
  { value: 'system', key: 'settings.themeSystem', glyph: 'icon-xitong-bold' },
];

function openFeedback(): void {
  if (feedbackPageUrl === '') return;
  const fallback = () => void window.open(feedbackPageUrl, '_blank');
  if (!hasDesktopHost()) return fallback();
  openExternalUrl(feedbackPageUrl).catch(fallback);
}

export function GeneralGroup() {
  const { t, locale } = useI18n();
  const theme = useSettingsStore((state) => state.theme);
  const setTheme = useSettingsStore((state) => state.setTheme);
  const setLocale = useSettingsStore((state) => state.setLocale);
  const autoStart = useAutoStart();
  return (
    <SettingsGroup title={t('settings.general')}>
      <SettingsCard title={t('settings.themeLabel')} compact>
        <div className="ui-segmented settings-theme-options" role="group" aria-label={t('settings.themeLabel')}>
          {themes.map((option) => (
            <button
              key={option.value}
              type="button"
              className={classNames(
                'ui-segmented__item settings-theme-option',
                theme === option.value && 'ui-segmented__item--active settings-theme-option--active',
              )}
              aria-pressed={theme === option.value}
              onClick={() => setTheme(option.value)}
            >
              <span className={`iconfont ${option.glyph}`} aria-hidden="true" />
              <span>{t(option.key)}</span>
            </button>
          ))}
        </div>
      </SettingsCard>
      <SettingsCard title={t('settings.languageLabel')} compact>
        <DropdownSelect<Locale>
          className="settings-language-control"
          label={t('settings.languageLabel')}
          labelHidden
          value={locale}
          options={localeOptions}
          onChange={setLocale}
        />
      </SettingsCard>
      <SettingsSwitchCard
        title={t('settings.autoStartLabel')}
        description={t('settings.autoStartDescription')}
        checked={autoStart.autoStart}
        disabled={autoStart.busy}
        onChange={(enabled) => void autoStart.change(enabled)}
      />
      {autoStart.error !== null && <Alert variant="error">{autoStart.error}</Alert>}
      <SettingsCard title={t('settings.feedbackLabel')} className="settings-feedback-card">
        <Button size="small" disabled={feedbackPageUrl === ''} onClick={openFeedback}>
          {t('settings.feedbackAction')}
        </Button>
      </SettingsCard>
    </SettingsGroup>
  );
}
