import { describe, expect, it } from 'vitest';

import { shareToastOf } from './useDeviceShare';

describe('device share toast', () => {
  it.each([
    [{ kind: 'unavailable', reason: 'claim_required' }, 'deviceSkills.shareInstallRequiredClaim', 'warning'],
    [{ kind: 'unavailable', reason: 'reference_missing' }, 'deviceSkills.installPromptUnavailable', 'warning'],
    [{ kind: 'result', result: { ok: true } }, 'deviceSkills.installPromptShared', 'success'],
    [{ kind: 'result', result: { ok: false, stage: 'create', error: new Error('x') } }, 'deviceSkills.installPromptShareFailed', 'error'],
    [{ kind: 'result', result: { ok: false, stage: 'copy', error: new Error('x') } }, 'deviceSkills.installPromptCopyFailed', 'error'],
  ] as const)('%j → %s', (outcome, key, kind) => {
    expect(shareToastOf(outcome)).toEqual({ key, kind });
  });
});
