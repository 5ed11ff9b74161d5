import { describe, expect, it } from 'vitest';

import { compareAppVersions, normalizeAppVersion } from './appVersion';

describe('normalizeAppVersion', () => {
  const cases: [string, string | null][] = [
    ['v1.2.03+build.7', '1.2.3'],
    ['V1.2.03+build.7', null],
    ['  0.7.0-rc.1 \n', '0.7.0-rc.1'],
    ['001.000.010', '1.0.10'],
    ['1.0.0-alpha-2.x', '1.0.0-alpha-2.x'],
    ['98765432109876543210.0.0', '98765432109876543210.0.0'],
    ['1.2', null],
    ['1.2.3.4', null],
    ['1.2.3-', null],
    ['1.2.3-a..b', null],
    ['1.2.3-beta_1', null],
    ['1.2.3+', null],
    ['1.2.3 beta', null],
    ['vv1.2.3', null],
    ['１.2.3', null],
  ];
  for (const [text, want] of cases) {
    it(`${JSON.stringify(text)} → ${want}`, () => expect(normalizeAppVersion(text)).toBe(want));
  }
});

describe('compareAppVersions', () => {
  // Each pair orders first before second.
  const ordered: [string, string][] = [
    ['1.0.0-alpha', '1.0.0'],
    ['1.0.0-alpha.2', '1.0.0-alpha.10'],
    ['1.0.0-2', '1.0.0-alpha'],
    ['1.0.0-alpha', '1.0.0-alpha.1'],
    ['1.0.0-Beta', '1.0.0-alpha'],
    ['1.0.0-rc.1', '1.0.0-rc.x'],
    ['1.9.9', '1.10.0'],
    ['0.6.6', 'v0.7.0-rc.1'],
    ['2.0.0', '10.0.0'],
    ['99999999999999999998.0.0', '99999999999999999999.0.0'],
    ['not a version', '0.0.1'],
    ['0.0.0-rc', 'junk'],
  ];
  for (const [before, after] of ordered) {
    it(`${before} < ${after}`, () => {
      expect(compareAppVersions(before, after)).toBe(-1);
      expect(compareAppVersions(after, before)).toBe(1);
    });
  }

  const equal: [string, string][] = [
    ['1.0.0+build.1', 'v1.0.0+build.2'],
    ['01.2.3-rc.01', '1.2.3-rc.1'],
    ['junk', '0.0.0'],
  ];
  for (const [a, b] of equal) {
    it(`${a} = ${b}`, () => expect(compareAppVersions(a, b)).toBe(0));
  }
});
