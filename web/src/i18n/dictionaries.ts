// The four built-in dictionaries by locale. Nothing is loaded at run time.
import { enUS } from './dictionaries/en-US';
import type { Dictionary } from './dictionaries/en-US';
import { jaJP } from './dictionaries/ja-JP';
import { koKR } from './dictionaries/ko-KR';
import { zhCN } from './dictionaries/zh-CN';
import type { Locale } from './locales';

export type { Dictionary, TextKey } from './dictionaries/en-US';

export const dictionaries: Readonly<Record<Locale, Dictionary>> = {
  'zh-CN': zhCN,
  'en-US': enUS,
  'ja-JP': jaJP,
  'ko-KR': koKR,
};
