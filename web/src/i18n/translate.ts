// Text lookup with named placeholders ("{name}") filled from the parameters.
import type { TextKey } from './dictionaries';
import { loadedDictionary } from './loadedDictionaries';
import { defaultLocale, isLocale } from './locales';
import type { Locale } from './locales';

export type TextParams = Readonly<Record<string, string | number>>;

const placeholder = /\{([A-Za-z0-9_]+)\}/g;

// Fills every "{name}" whose name the parameters hold as their own entry; other placeholders stay
// as written. Filled values are not scanned again, so a value holding "{count}" is kept verbatim.
// A value that is missing at run time (undefined or null, say from an incomplete record) counts
// as not given: the placeholder stays visible instead of the word "undefined" or "null".
export function fillPlaceholders(text: string, params: TextParams = {}): string {
  return text.replace(placeholder, (whole, name: string) => {
    if (!Object.hasOwn(params, name)) return whole;
    const value: unknown = params[name];
    return value === undefined || value === null ? whole : String(value);
  });
}

// The text of `key` in `locale`. A key or locale outside the dictionaries gives the key itself,
// so a slip shows up on screen instead of an empty space. Only the dictionaries' own entries
// count: a key such as "constructor" must not reach the object's inherited members. A language
// whose dictionary is still being fetched (the moment after a switch) speaks the default one;
// the interface itself switches only once the new dictionary is in.
export function translate(locale: Locale, key: TextKey, params?: TextParams): string {
  if (!isLocale(locale)) return key;
  const dictionary: Readonly<Record<string, string>> | undefined =
    loadedDictionary(locale) ?? loadedDictionary(defaultLocale);
  if (dictionary === undefined) return key;
  return Object.hasOwn(dictionary, key) ? fillPlaceholders(dictionary[key], params) : key;
}
