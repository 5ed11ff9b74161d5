// Hands the language chosen in the settings down to every text below it.
import type { ReactNode } from 'react';

import { LocaleContext } from '../i18n/localeContext';
import { useSettingsStore } from '../stores/useSettingsStore';

export function SettingsLocaleProvider({ children }: { children: ReactNode }) {
  const locale = useSettingsStore((state) => state.locale);
  return <LocaleContext.Provider value={locale}>{children}</LocaleContext.Provider>;
}
