import { describe, expect, it } from 'vitest';

import { translate } from '../../i18n/translate';
import { loadErrorMessage, loadErrorText, pageBody, personalLoadFailed, versionLabel } from './cloudSkillRecords';

const t = (key: Parameters<typeof translate>[1]) => translate('en-US', key);

describe('personal space rules', () => {
  it.each([
    ['2.0.0', 'v2.0.0'],
    ['v1.2', 'v1.2'],
    ['V3', 'V3'],
    [' 1.0.0 ', 'v1.0.0'],
    ['', null],
    [null, null],
  ])('labels version %j as %j', (versionNo, label) => {
    expect(versionLabel({ versionNo })).toBe(label);
  });

  it('has no label without a latest version', () => {
    expect(versionLabel(null)).toBeNull();
  });

  it.each([
    [false, true, 3, false, 'sign-in'],
    [true, true, 0, false, 'skeleton'],
    [true, true, 2, false, 'list'],
    [true, false, 2, false, 'list'],
    [true, false, 0, false, 'empty'],
    [true, false, 0, true, 'failed'],
    [true, false, 2, true, 'list'],
    [true, true, 0, true, 'skeleton'],
  ] as const)('signed in %s, loading %s, %i records, failed %s: %s', (signedIn, loading, count, failed, body) => {
    expect(pageBody(signedIn, loading, count, failed)).toBe(body);
  });

  it('keeps the message of a failure and falls back to its own text', () => {
    expect(loadErrorMessage(new Error('space is archived'))).toBe('space is archived');
    expect(loadErrorMessage(new Error('  '))).toBe(personalLoadFailed);
    expect(loadErrorMessage('plain text')).toBe(personalLoadFailed);
  });

  it('shows network failures in the user language and hides local paths', () => {
    expect(loadErrorText('Load failed', t)).toBe(t('errors.network'));
    expect(loadErrorText('cannot read /home/ada/.agents/skills', t)).toBe(personalLoadFailed);
    expect(loadErrorText('space is archived', t)).toBe('space is archived');
  });
});
