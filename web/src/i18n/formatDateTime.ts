// Locale-aware date and time texts in the machine's local time zone.
import type { TimeValue } from './formatRelativeTime';
import type { Locale } from './locales';

export function formatDateTimeIn(locale: Locale, value: TimeValue): string {
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(
    new Date(value),
  );
}

export function formatTimeIn(locale: Locale, value: TimeValue): string {
  return new Intl.DateTimeFormat(locale, { timeStyle: 'medium' }).format(new Date(value));
}
