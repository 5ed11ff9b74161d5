// The dictionaries as a start sees them: only the default language in memory, the others fetched
// when asked for. Each test takes fresh copies of the modules, since the test set-up puts every
// dictionary in memory for the other tests.
import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { dictionaries } from './dictionaries';
import type { Locale } from './locales';

async function freshModules() {
  vi.resetModules();
  const registry = await import('./loadedDictionaries');
  const { translate } = await import('./translate');
  const { SettingsLocaleProvider } = await import('../app/SettingsLocaleProvider');
  const { useI18n } = await import('./useI18n');
  const { useSettingsStore } = await import('../stores/useSettingsStore');
  return { ...registry, translate, SettingsLocaleProvider, useI18n, useSettingsStore };
}

beforeEach(() => {
  localStorage.clear();
});

describe('dictionaries fetched on demand', () => {
  it('holds only the default language at first and fetches another once, however often asked', async () => {
    const { loadedDictionary, loadDictionary } = await freshModules();
    expect(loadedDictionary('zh-CN')).toEqual(dictionaries['zh-CN']);
    for (const locale of ['en-US', 'ja-JP', 'ko-KR'] as const) expect([locale, loadedDictionary(locale)]).toEqual([locale, undefined]);

    const first = loadDictionary('ja-JP');
    expect(loadDictionary('ja-JP')).toBe(first);
    await first;
    expect(loadedDictionary('ja-JP')).toEqual(dictionaries['ja-JP']);
    expect(loadedDictionary('ko-KR')).toBeUndefined();
    await expect(loadDictionary('zh-CN')).resolves.toBeUndefined();
  });

  it.each(['xx-XX', 'constructor', '__proto__'])('refuses %s, for which there is no dictionary', async (locale) => {
    const { loadDictionary, loadedDictionary } = await freshModules();
    await expect(loadDictionary(locale as Locale)).rejects.toThrow(locale);
    expect(loadedDictionary(locale as Locale)).toBeUndefined();
  });

  it('speaks the default language for a language still being fetched, and that language once in', async () => {
    const { translate, loadDictionary } = await freshModules();
    expect(translate('en-US', 'scan.failed')).toBe(dictionaries['zh-CN']['scan.failed']);
    await loadDictionary('en-US');
    expect(translate('en-US', 'scan.failed')).toBe(dictionaries['en-US']['scan.failed']);
    expect(translate('constructor' as Locale, 'scan.failed')).toBe('scan.failed');
  });

  it('switches the interface to a newly chosen language only when its texts are in, never showing keys', async () => {
    const { SettingsLocaleProvider, useI18n, useSettingsStore, loadedDictionary } = await freshModules();
    function Text() {
      const { t, locale } = useI18n();
      return <p data-testid="text" lang={locale}>{t('scan.failed')}</p>;
    }
    render(<Text />, { wrapper: SettingsLocaleProvider });
    const text = () => screen.getByTestId('text');
    expect(text().textContent).toBe(dictionaries['zh-CN']['scan.failed']);

    act(() => useSettingsStore.getState().setLocale('ko-KR'));
    expect([text().lang, text().textContent]).toEqual(['zh-CN', dictionaries['zh-CN']['scan.failed']]);
    await vi.waitFor(() => expect(text().lang).toBe('ko-KR'));
    expect(text().textContent).toBe(dictionaries['ko-KR']['scan.failed']);
    expect(loadedDictionary('en-US')).toBeUndefined();

    act(() => useSettingsStore.getState().setLocale('zh-CN'));
    expect([text().lang, text().textContent]).toEqual(['zh-CN', dictionaries['zh-CN']['scan.failed']]);
  });
});
