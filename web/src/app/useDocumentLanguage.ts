// Keeps the document's language and title in the interface language.
import { useLayoutEffect } from 'react';

import type { I18n } from '../i18n/useI18n';

export function useDocumentLanguage({ locale, t }: Pick<I18n, 'locale' | 't'>): void {
  // Before the frame is drawn, so that it is laid out in the new language.
  useLayoutEffect(() => {
    document.documentElement.lang = locale;
    document.title = t('app.title');
  }, [locale, t]);
}
