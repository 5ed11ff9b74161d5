// The message of an unsuccessful answer: the service's review texts in the interface language,
// with a summary of the matched labels and files for a refusal; otherwise the fallback text.
import type { Locale } from '../i18n/locales';
import { metadataFileTexts, reviewCodeTexts, reviewLabelPrefixes, reviewLabelTexts } from './reviewTexts';

export interface ReviewDetails {
  labels?: readonly string[];
  files?: readonly string[];
  riskLevel?: unknown;
}

const wideLocales: readonly Locale[] = ['zh-CN', 'ja-JP'];

function labelText(label: string, locale: Locale): string {
  const own = reviewLabelTexts[label];
  if (own !== undefined) return own[locale];
  const prefix = reviewLabelPrefixes.find((p) => label.startsWith(p));
  if (prefix === undefined) return label;
  return reviewLabelTexts[prefix.slice(0, -1)]?.[locale] ?? label;
}

function labelSummary(labels: readonly string[], locale: Locale): string {
  const texts: string[] = [];
  for (const label of new Set(labels)) {
    const text = labelText(label, locale);
    if (!texts.includes(text)) texts.push(text);
  }
  return texts.join(wideLocales.includes(locale) ? '、' : ', ');
}

function fileSummary(files: readonly string[], locale: Locale): string {
  if (files.length === 0) return '';
  const first = files[0] === 'metadata' ? metadataFileTexts[locale] : (files[0] as string);
  if (files.length === 1) return first;
  const all = files.length;
  const more = all - 1;
  switch (locale) {
    case 'zh-CN':
      return `${first} 等 ${all} 个文件`;
    case 'ja-JP':
      return `${first} 他 ${more} 件`;
    case 'ko-KR':
      return `${first} 외 ${more}개 파일`;
    case 'en-US':
      return `${first} and ${more} more file${more > 1 ? 's' : ''}`;
  }
}

function reviewSummary(details: ReviewDetails, locale: Locale): string {
  const parts = [labelSummary(details.labels ?? [], locale), fileSummary(details.files ?? [], locale)].filter(
    (part) => part !== '',
  );
  if (parts.length === 0) return '';
  const joined = parts.join(' / ');
  return wideLocales.includes(locale) ? `（${joined}）` : ` (${joined})`;
}

export function describeApiError(
  locale: Locale,
  code: string | undefined,
  fallback: string,
  details: ReviewDetails = {},
): string {
  if (code === undefined) return fallback;
  const text = reviewCodeTexts[code]?.[locale];
  if (text === undefined) return fallback;
  return code === 'MODERATION_REJECTED' ? text + reviewSummary(details, locale) : text;
}
