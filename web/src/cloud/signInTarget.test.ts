import { describe, expect, it } from 'vitest';

import { defaultDialCode, dialCodes, emailCompletions, isValidSignInTarget, normalizeSignInTarget } from './signInTarget';

describe('normalizeSignInTarget', () => {
  it.each([
    ['phone', ' (138) 0013-8000 ', '+86', '+8613800138000'],
    ['phone', '+1 (415) 555-0100', '+86', '+14155550100'],
    ['phone', '\t5550100\u3000', '+44', '+445550100'],
    ['email', '  Ada.Lovelace@Example.COM ', '+86', 'ada.lovelace@example.com'],
  ] as const)('%s %j with %s is sent as %j', (channel, input, dial, expected) => {
    expect(normalizeSignInTarget(channel, input, dial)).toBe(expected);
  });
});

describe('isValidSignInTarget', () => {
  it.each([
    ['phone', '+01234567890', false],
    ['phone', '+1234567', false],
    ['phone', '+12345678', true],
    ['phone', '+123456789012345', true],
    ['phone', '+1234567890123456', false],
    ['phone', '+12 34a5678', false],
    ['email', 'a@b.c', true],
    ['email', ' A@B.CO ', true],
    ['email', 'a@b', false],
    ['email', 'a b@c.d', false],
    ['email', 'a@@b.c', false],
  ] as const)('%s %j is %j', (channel, input, valid) => {
    expect(isValidSignInTarget(channel, input, '+86')).toBe(valid);
  });
});

describe('defaultDialCode', () => {
  it.each([
    ['zh-CN', 'America/New_York', '+86'],
    ['en', 'Europe/Paris', '+33'],
    ['en-GB', 'Asia/Tokyo', '+44'],
    ['zh-Hant-TW', '', '+886'],
    ['xx', 'Mars/Base', '+86'],
    ['', '', '+86'],
  ])('language %j and time zone %j give %j', (language, zone, dial) => {
    expect(defaultDialCode(language, zone)).toBe(dial);
  });

  it('holds the 20 rows in order, Canada after the United States with the same dial code', () => {
    expect(dialCodes).toHaveLength(20);
    expect(dialCodes.slice(4, 6).map((row) => [row.code, row.dial])).toEqual([
      ['US', '+1'],
      ['CA', '+1'],
    ]);
  });
});

describe('emailCompletions', () => {
  const domains = ['gmail.com', 'outlook.com', 'qq.com', '163.com', 'icloud.com'];
  it.each([
    ['ada', domains.map((d) => `ada@${d}`)],
    ['ada@', domains.map((d) => `ada@${d}`)],
    [' Ada@G ', ['Ada@gmail.com']],
    ['ada@gmail.com', []],
    ['ada@x@y', []],
    ['@gmail', []],
    ['a da', []],
    ['', []],
  ])('%j offers %j', (input, expected) => {
    expect(emailCompletions(input, domains)).toEqual(expected);
  });
});
