// The interface language handed down to every text. The shell provides it from the settings;
// a component rendered without a provider speaks the default language.
import { createContext } from 'react';

import { defaultLocale } from './locales';
import type { Locale } from './locales';

export const LocaleContext = createContext<Locale>(defaultLocale);
