// The hook every component uses for texts and formats in the language of the nearest
// LocaleContext provider.
import { useContext, useMemo } from 'react';

import type { TextKey } from './dictionaries';
import { formatDateTimeIn, formatTimeIn } from './formatDateTime';
import type { TimeValue } from './formatRelativeTime';
import { LocaleContext } from './localeContext';
import type { Locale } from './locales';
import { translate } from './translate';
import type { TextParams } from './translate';

export type TranslateFn = (key: TextKey, params?: TextParams) => string;

export interface I18n {
  locale: Locale;
  t: TranslateFn;
  formatDateTime: (value: TimeValue) => string;
  formatTime: (value: TimeValue) => string;
}

// The object and its functions keep their identity while the locale stays the same, so effects
// that depend on them run again exactly when the language changes.
export function useI18n(): I18n {
  const locale = useContext(LocaleContext);
  return useMemo(
    () => ({
      locale,
      t: (key: TextKey, params?: TextParams) => translate(locale, key, params),
      formatDateTime: (value: TimeValue) => formatDateTimeIn(locale, value),
      formatTime: (value: TimeValue) => formatTimeIn(locale, value),
    }),
    [locale],
  );
}
