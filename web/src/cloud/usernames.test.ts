import { describe, expect, it } from 'vitest';

import type { AuthUser } from './records';
import { clampUsername, deriveUsername, isValidUsername, normalizeDisplayName, userDisplayName } from './usernames';

const user = (fields: Partial<AuthUser>): AuthUser => ({ id: 'u', email: null, phone: null, githubLogin: null, avatarUrl: null, ...fields });

describe('deriveUsername', () => {
  it.each([
    [{ githubLogin: 'g'.repeat(40), email: 'e@x.io' }, 'g'.repeat(32)],
    [{ githubLogin: '  ', email: ' ada.l@x.io' }, 'ada.l'],
    [{ email: '@x.io', phone: '+8613800138000' }, '用户8000'],
    [{ phone: ' +1 555 0199 ' }, '用户0199'],
    [{}, ''],
  ])('%j gives %j', (fields, expected) => {
    expect(deriveUsername(user(fields))).toBe(expected);
  });
});

describe('names', () => {
  it('clamps by code points, not UTF-16 units', () => {
    expect(clampUsername('😀'.repeat(40))).toBe('😀'.repeat(32));
  });

  it.each([
    ['  Ada \t  Lovelace\n', 'Ada Lovelace', true],
    ['   ', '', false],
    ['x'.repeat(33), 'x'.repeat(33), false],
    ['好'.repeat(32), '好'.repeat(32), true],
  ])('%j normalises to %j (valid %j)', (text, normalized, valid) => {
    expect(normalizeDisplayName(text)).toBe(normalized);
    expect(isValidUsername(text)).toBe(valid);
  });

  it('shows the username, else the derived name', () => {
    expect(userDisplayName(user({ username: ' Ada  L ', githubLogin: 'gh' }))).toBe('Ada L');
    expect(userDisplayName(user({ username: '', githubLogin: 'gh' }))).toBe('gh');
    expect(userDisplayName(user({ githubLogin: 'gh' }))).toBe('gh');
  });
});
