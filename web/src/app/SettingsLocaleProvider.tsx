// Hands the language chosen in the settings down to every text below it. A language whose
// dictionary is not in memory yet is fetched first; until it is in, the texts stay in the language
// they are in, rather than showing keys.
import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';

import { loadDictionary, loadedDictionary } from '../i18n/loadedDictionaries';
import { LocaleContext } from '../i18n/localeContext';
import type { Locale } from '../i18n/locales';
import { useSettingsStore } from '../stores/useSettingsStore';

function useLoadedLocale(wanted: Locale): Locale {
  const [shown, setShown] = useState(wanted);
  const ready = loadedDictionary(wanted) !== undefined;
  useEffect(() => {
    if (ready) {
      setShown(wanted);
      return;
    }
    let current = true;
    loadDictionary(wanted).then(
      () => {
        if (current) setShown(wanted);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [wanted, ready]);
  return ready ? wanted : shown;
}

export function SettingsLocaleProvider({ children }: { children: ReactNode }) {
  const locale = useLoadedLocale(useSettingsStore((state) => state.locale));
  return <LocaleContext.Provider value={locale}>{children}</LocaleContext.Provider>;
}
