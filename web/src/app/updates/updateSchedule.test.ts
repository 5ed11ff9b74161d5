import { describe, expect, it } from 'vitest';

import { firstCheckDelay, mayRetryInstall } from './updateSchedule';

const now = 1_800_000_000_000;
const hours = (h: number) => h * 3_600_000;

describe('firstCheckDelay', () => {
  const cases: [string, string | null, number][] = [
    ['a check 2 hours ago waits the other 4', String(now - hours(2)), hours(4)],
    ['a check 7 hours ago waits the minimum', String(now - hours(7)), 30_000],
    ['a check 5 h 59 min 45 s ago still waits the minimum', String(now - hours(6) + 15_000), 30_000],
    ['a check 5 h 59 min ago waits the last minute', String(now - hours(6) + 60_000), 60_000],
    ['a time in the future counts as just now', String(now + hours(3)), hours(6)],
    ['no stored time', null, 30_000],
    ['an empty text', '', 30_000],
    ['a text that is no number', 'yesterday', 30_000],
    ['a negative time', '-5', 30_000],
    ['an infinite time', 'Infinity', 30_000],
  ];
  for (const [name, stored, want] of cases) {
    it(name, () => expect(firstCheckDelay(stored, now)).toBe(want));
  }
});

describe('mayRetryInstall', () => {
  const cases: [string, number, number | null, boolean][] = [
    ['never tried', 0, null, true],
    ['tried twice, 23 hours ago', 2, now - hours(23), false],
    ['tried twice, 24 hours ago', 2, now - hours(24), true],
    ['a count without a time', 3, null, true],
    ['a negative count', -1, now, true],
  ];
  for (const [name, count, last, want] of cases) {
    it(name, () => expect(mayRetryInstall(count, last, now)).toBe(want));
  }
});
