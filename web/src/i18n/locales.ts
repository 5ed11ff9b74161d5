// The four interface languages and the order in which the language picker offers them.

export type Locale = 'zh-CN' | 'en-US' | 'ja-JP' | 'ko-KR';

export const defaultLocale: Locale = 'zh-CN';

export interface LocaleOption {
  value: Locale;
  // The language's name in that language, shown the same way whatever the current language.
  label: string;
}

export const localeOptions: readonly LocaleOption[] = [
  { value: 'zh-CN', label: '简体中文' },
  { value: 'en-US', label: 'English' },
  { value: 'ja-JP', label: '日本語' },
  { value: 'ko-KR', label: '한국어' },
];

export function isLocale(value: unknown): value is Locale {
  return localeOptions.some((option) => option.value === value);
}
