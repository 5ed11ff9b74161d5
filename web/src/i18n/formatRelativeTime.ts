// Relative times ("3 minutes ago") in the interface language.
import type { Locale } from './locales';

const minute = 60_000;
const hour = 3_600_000;
const day = 86_400_000;
const week = 604_800_000;

export type TimeValue = number | string | Date;

export interface RelativeTimeRequest {
  value: TimeValue;
  locale: Locale;
  justNowLabel: string;
  now?: number | Date;
}

// Whole calendar months from `from` to `to` in local time: a month counts only once its day of
// the month has been reached again.
function wholeMonthsBetween(from: Date, to: Date): number {
  const months = (to.getFullYear() - from.getFullYear()) * 12 + (to.getMonth() - from.getMonth());
  return to.getDate() < from.getDate() ? months - 1 : months;
}

export function formatRelativeTime({
  value,
  locale,
  justNowLabel,
  now = Date.now(),
}: RelativeTimeRequest): string {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  const nowDate = new Date(now);
  const elapsed = nowDate.getTime() - date.getTime();
  // Under a minute, and any time in the future, reads as "just now".
  if (elapsed < minute) return justNowLabel;
  const format = new Intl.RelativeTimeFormat(locale, { numeric: 'always' });
  if (elapsed < hour) return format.format(-Math.floor(elapsed / minute), 'minute');
  if (elapsed < day) return format.format(-Math.floor(elapsed / hour), 'hour');
  const months = wholeMonthsBetween(date, nowDate);
  if (months >= 12) return format.format(-Math.floor(months / 12), 'year');
  if (months >= 1) return format.format(-months, 'month');
  if (elapsed < week) return format.format(-Math.floor(elapsed / day), 'day');
  return format.format(-Math.floor(elapsed / week), 'week');
}
