import { act, render, renderHook, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';

import { formatRelativeTime } from '../i18n/formatRelativeTime';
import type { Locale } from '../i18n/locales';
import { translate } from '../i18n/translate';
import { useI18n } from '../i18n/useI18n';
import { Dialog } from '../kit/Dialog';
import { useSettingsStore } from '../stores/useSettingsStore';
import { SettingsLocaleProvider } from './SettingsLocaleProvider';

// 5 March 2026, 16:07:09 in the machine's own time zone.
const moment = new Date(2026, 2, 5, 16, 7, 9);
const threeMinutesEarlier = moment.getTime() - 3 * 60_000;

// A screen with a plain text, a date, a time, a relative time inside a text, and an open dialog.
function Screen() {
  const { locale, t, formatDateTime, formatTime } = useI18n();
  const relative = formatRelativeTime({
    value: threeMinutesEarlier,
    now: moment,
    locale,
    justNowLabel: t('common.justNow'),
  });
  return (
    <>
      <p data-testid="text">{t('scan.failed')}</p>
      <p data-testid="date">{formatDateTime(moment.getTime())}</p>
      <p data-testid="time">{formatTime(moment.toISOString())}</p>
      <p data-testid="edited">{t('deviceSkills.lastModified', { time: relative })}</p>
      <Dialog open title={t('deviceSkills.uninstallConfirmTitle')} onClose={() => undefined} />
    </>
  );
}

function shown() {
  const dialog = screen.getByRole('dialog');
  return {
    text: screen.getByTestId('text').textContent,
    date: screen.getByTestId('date').textContent,
    time: screen.getByTestId('time').textContent,
    edited: screen.getByTestId('edited').textContent,
    dialog: within(dialog).getByRole('heading').textContent,
    close: within(dialog).getByRole('button').getAttribute('aria-label'),
  };
}

const setLocale = (locale: Locale) => act(() => useSettingsStore.getState().setLocale(locale));

beforeEach(() => {
  useSettingsStore.setState({ locale: 'zh-CN' });
});

describe('useI18n under the language of the settings', () => {
  it('switches every text, date, time and relative time with the language, open dialogs included', () => {
    render(<Screen />, { wrapper: SettingsLocaleProvider });
    const chinese = shown();
    expect(chinese.text).toBe('扫描失败，请稍后重试。');
    expect(chinese.date).toBe('2026年3月5日 16:07');

    setLocale('ko-KR');
    const korean = shown();
    for (const field of ['text', 'date', 'time', 'edited', 'dialog', 'close'] as const) {
      expect([field, korean[field] === chinese[field]]).toEqual([field, false]);
    }
    expect(korean.text).toBe(translate('ko-KR', 'scan.failed'));
    expect(korean.dialog).toBe(translate('ko-KR', 'deviceSkills.uninstallConfirmTitle'));
    expect(korean.close).toBe(translate('ko-KR', 'common.closeDialog'));

    setLocale('en-US');
    expect(shown()).toEqual({
      text: 'Scan failed. Try again later.',
      date: 'Mar 5, 2026, 4:07 PM',
      time: '4:07:09 PM',
      edited: 'edited 3 minutes ago',
      dialog: 'Uninstall Skill',
      close: 'Close dialog',
    });
  });

  it('keeps the same object and functions while the language stays, and replaces them when it changes', () => {
    const { result, rerender } = renderHook(() => useI18n(), { wrapper: SettingsLocaleProvider });
    const first = result.current;
    rerender();
    expect(result.current).toBe(first);
    expect(result.current.t).toBe(first.t);

    act(() => useSettingsStore.getState().setTheme('dark'));
    expect(result.current).toBe(first);

    setLocale('ja-JP');
    expect(result.current).not.toBe(first);
    expect(result.current.t).not.toBe(first.t);
    expect(result.current.formatDateTime).not.toBe(first.formatDateTime);
    expect(result.current.formatTime).not.toBe(first.formatTime);
    expect(result.current.locale).toBe('ja-JP');
    expect(result.current.t('deviceSkills.addSkillSuccess', { name: 'Lint Fixer' })).toBe(
      translate('ja-JP', 'deviceSkills.addSkillSuccess', { name: 'Lint Fixer' }),
    );
  });
});
