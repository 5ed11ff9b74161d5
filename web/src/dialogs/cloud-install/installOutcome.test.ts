// What the per-target results of a cloud install come to.
import { describe, expect, it } from 'vitest';

import type { CloudInstallTargetResult } from '../../cloud/installCloudSkill';
import { settleInstall } from './installOutcome';

const target = { kind: 'project' as const, key: 'k', projectRoot: '/p' };
const ok: CloudInstallTargetResult = { target, success: true };
const failed = (message: string): CloudInstallTargetResult => ({ target, success: false, error: new Error(message) });
const collision = failed('install-collision:lib-9');

describe('settling an install', () => {
  it.each([
    { name: 'a collision before overwriting asks', results: [ok, collision], overwrite: false, want: { kind: 'conflict' } },
    { name: 'a collision after overwriting is a failure', results: [collision], overwrite: true, want: { kind: 'error', name: 'Notes', error: collision.error } },
    { name: 'all succeeded', results: [ok, ok], overwrite: false, want: { kind: 'success', name: 'Notes' } },
    { name: 'some failed', results: [ok, failed('a'), failed('b')], overwrite: false, want: { kind: 'partial', name: 'Notes', success: 1, failed: 2 } },
    { name: 'all failed: the first failure', results: [failed('first'), failed('second')], overwrite: false, want: { kind: 'error', name: 'Notes', error: new Error('first') } },
  ])('$name', ({ results, overwrite, want }) => {
    expect(settleInstall('Notes', results, overwrite)).toEqual(want);
  });
});
