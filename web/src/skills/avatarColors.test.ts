import { describe, expect, it } from 'vitest';

import { colorFromSeed, initialOf, userAvatarPlaceholder } from './avatarColors';

describe('colorFromSeed', () => {
  it.each([
    ['guest', 192],
    ['', 213],
    [null, 213],
    ['team', 213],
    ['abc', 234],
    // long seeds wrap around 2^32 many times and must still land on a whole hue
    ['a-very-long-seed-that-overflows-32-bits-repeatedly-0123456789', null],
  ])('%j gives the hue %j', (seed, hue) => {
    const colour = colorFromSeed(seed);
    expect(colour).toMatch(/^hsl\((\d{1,3}) 62% 52%\)$/);
    const value = Number(/^hsl\((\d+)/.exec(colour)?.[1]);
    expect(value).toBeLessThan(360);
    if (hue !== null) expect(value).toBe(hue);
  });
});

describe('initialOf', () => {
  it.each([
    ['  \u00e9cole', '\u00c9'],
    ['', '?'],
    ['   ', '?'],
    [null, '?'],
    ['\u{1F600} smile', '\u{1F600}'],
    ['abc', 'A'],
    ['\u4e2d\u6587', '\u4e2d'],
  ])('%j gives %j', (name, initial) => {
    expect(initialOf(name)).toBe(initial);
  });
});

describe('userAvatarPlaceholder', () => {
  it('is a letterless rounded tile in the colour of the user, or of "guest"', () => {
    const svg = decodeURIComponent(userAvatarPlaceholder('u-1').replace('data:image/svg+xml,', ''));
    expect(svg).toContain('width="96" height="96"');
    expect(svg).toContain('rx="20"');
    expect(svg).toContain(`fill="${colorFromSeed('u-1')}"`);
    expect(svg).not.toContain('<text');
    expect(userAvatarPlaceholder(null)).toBe(userAvatarPlaceholder('guest'));
  });
});
