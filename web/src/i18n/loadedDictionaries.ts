// The dictionaries in memory. Simplified Chinese, the default language and the last resort of
// error texts, is part of the main script; each other language is a script of its own, fetched
// when the interface first needs it, so a start in one language does not parse all four.
import type { Dictionary } from './dictionaries';
import { zhCN } from './dictionaries/zh-CN';
import type { Locale } from './locales';

const fetchers: Readonly<Record<Exclude<Locale, 'zh-CN'>, () => Promise<Dictionary>>> = {
  'en-US': () => import('./lazy/en-US').then((module) => module.dictionary),
  'ja-JP': () => import('./lazy/ja-JP').then((module) => module.dictionary),
  'ko-KR': () => import('./lazy/ko-KR').then((module) => module.dictionary),
};

const loaded = new Map<Locale, Dictionary>([['zh-CN', zhCN]]);
const loading = new Map<Locale, Promise<void>>();

// The dictionary of `locale` once it is in memory.
export function loadedDictionary(locale: Locale): Dictionary | undefined {
  return loaded.get(locale);
}

// Brings the dictionary of `locale` into memory; one fetch however often it is asked for. A failed
// fetch may be asked for again.
export function loadDictionary(locale: Locale): Promise<void> {
  if (loaded.has(locale)) return Promise.resolve();
  const pending = loading.get(locale);
  if (pending !== undefined) return pending;
  const fetcher = Object.hasOwn(fetchers, locale) ? fetchers[locale as keyof typeof fetchers] : undefined;
  if (fetcher === undefined) return Promise.reject(new Error(`no dictionary for ${String(locale)}`));
  const started = fetcher().then(
    (dictionary) => {
      loaded.set(locale, dictionary);
      loading.delete(locale);
    },
    (failure: unknown) => {
      loading.delete(locale);
      throw failure;
    },
  );
  loading.set(locale, started);
  return started;
}

// Puts dictionaries in memory directly (test set-up).
export function provideDictionaries(dictionaries: Readonly<Partial<Record<Locale, Dictionary>>>): void {
  for (const [locale, dictionary] of Object.entries(dictionaries)) loaded.set(locale as Locale, dictionary);
}
