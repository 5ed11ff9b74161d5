// Text lookup with named placeholders ("{name}") filled from the parameters.
import { dictionaries } from './dictionaries';
import type { TextKey } from './dictionaries';
import type { Locale } from './locales';

export type TextParams = Readonly<Record<string, string | number>>;

const placeholder = /\{([A-Za-z0-9_]+)\}/g;

// Fills every "{name}" whose name the parameters hold as their own entry; other placeholders stay
// as written. Filled values are not scanned again, so a value holding "{count}" is kept verbatim.
export function fillPlaceholders(text: string, params: TextParams = {}): string {
  return text.replace(placeholder, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

// The text of `key` in `locale`. A key or locale outside the dictionaries gives the key itself,
// so a slip shows up on screen instead of an empty space.
export function translate(locale: Locale, key: TextKey, params?: TextParams): string {
  const dictionary = dictionaries[locale] as Record<string, string> | undefined;
  const text = dictionary?.[key];
  return text === undefined ? key : fillPlaceholders(text, params);
}
