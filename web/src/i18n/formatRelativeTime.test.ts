import { describe, expect, it } from 'vitest';

import { formatRelativeTime } from './formatRelativeTime';

const minute = 60_000;
const hour = 60 * minute;
const day = 24 * hour;
const justNow = 'just now';

function relative(value: number | string | Date, now: number | Date, locale: 'en-US' | 'zh-CN' = 'en-US') {
  return formatRelativeTime({ value, now, locale, justNowLabel: justNow });
}

describe('formatRelativeTime', () => {
  const now = new Date(2026, 2, 5, 16, 7, 9).getTime();
  const byElapsed: Array<[string, number, string]> = [
    ['59,999 ms is just now', 59_999, justNow],
    ['one minute', minute, '1 minute ago'],
    ['59 minutes', hour - 1, '59 minutes ago'],
    ['one hour', hour, '1 hour ago'],
    ['23 h 59 min is 23 hours', day - minute, '23 hours ago'],
    ['one day, never "yesterday"', day, '1 day ago'],
    ['six days', 6 * day + hour, '6 days ago'],
    ['a few seconds in the future', -5_000, justNow],
  ];
  it.each(byElapsed)('%s', (_name, elapsed, expected) => {
    expect(relative(now - elapsed, now)).toBe(expected);
  });

  const byCalendar: Array<[string, Date, Date, string]> = [
    ['31 Jan seen on 28 Feb: no whole month, 4 weeks', new Date(2026, 0, 31, 12), new Date(2026, 1, 28, 12), '4 weeks ago'],
    ['15 Jan seen on 15 Feb: one month', new Date(2026, 0, 15, 12), new Date(2026, 1, 15, 12), '1 month ago'],
    ['15 Jan 2025 seen on 14 Jan 2026: 11 months', new Date(2025, 0, 15, 12), new Date(2026, 0, 14, 12), '11 months ago'],
    ['15 Jan 2025 seen on 15 Jan 2026: one year', new Date(2025, 0, 15, 12), new Date(2026, 0, 15, 12), '1 year ago'],
    ['two and a half years', new Date(2023, 5, 1, 12), new Date(2026, 0, 15, 12), '2 years ago'],
  ];
  it.each(byCalendar)('%s', (_name, value, seenOn, expected) => {
    expect(relative(value, seenOn)).toBe(expected);
  });

  it('gives the empty text for a value that is not a date', () => {
    expect(relative('not a date', now)).toBe('');
  });

  it('accepts RFC 3339 texts and formats in the given locale', () => {
    const value = new Date(now - 3 * minute).toISOString();
    expect(relative(value, now)).toBe('3 minutes ago');
    expect(relative(value, now, 'zh-CN')).toBe(
      new Intl.RelativeTimeFormat('zh-CN', { numeric: 'always' }).format(-3, 'minute'),
    );
  });
});
