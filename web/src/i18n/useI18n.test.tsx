import { render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';

import { LocaleContext } from './localeContext';
import { defaultLocale } from './locales';
import type { Locale } from './locales';
import { translate } from './translate';
import { useI18n } from './useI18n';

function FailedScan() {
  const { t } = useI18n();
  return <p>{t('scan.failed')}</p>;
}

describe('useI18n', () => {
  it('speaks the default language when no provider hands one down', () => {
    render(<FailedScan />);
    expect(defaultLocale).toBe('zh-CN');
    expect(screen.getByText('扫描失败，请稍后重试。')).toBeTruthy();
  });

  it('follows the language of the nearest provider and keeps its object while that language stays', () => {
    let locale: Locale = 'ja-JP';
    const wrapper = ({ children }: { children: ReactNode }) => (
      <LocaleContext.Provider value={locale}>{children}</LocaleContext.Provider>
    );
    const { result, rerender } = renderHook(() => useI18n(), { wrapper });
    const first = result.current;
    expect(first.locale).toBe('ja-JP');
    expect(first.t('scan.failed')).toBe(translate('ja-JP', 'scan.failed'));
    rerender();
    expect(result.current).toBe(first);

    locale = 'en-US';
    rerender();
    expect(result.current).not.toBe(first);
    expect(result.current.t('scan.failed')).toBe('Scan failed. Try again later.');
  });
});
