import { describe, expect, it } from 'vitest';

import { translate } from '../../i18n/translate';
import type { TranslateFn } from '../../i18n/useI18n';
import { updateStatusLine } from './updateStatus';
import type { ReleaseCheck, UpdateControls } from './updateStatus';

const t: TranslateFn = (key, params) => translate('en-US', key, params);
const idle: Pick<UpdateControls, 'readyUpdate' | 'status' | 'downloadingVersion'> = {
  readyUpdate: null,
  status: 'idle',
  downloadingVersion: null,
};
const found: ReleaseCheck = { latestVersion: '0.7.0', hasUpdate: true, updaterManifestUrl: null };
const none: ReleaseCheck = { latestVersion: '0.6.6', hasUpdate: false, updaterManifestUrl: null };

describe('updateStatusLine', () => {
  const cases: [string, Parameters<typeof updateStatusLine>[1], ReleaseCheck | null, string | null, string][] = [
    ['idle without a check', idle, null, null, 'Click “Check for updates” to check for updates now.'],
    ['a check that found a version', idle, found, null, 'Version 0.7.0 is available'],
    ['a check that found none', idle, none, null, 'You are up to date'],
    ['downloading wins over a check', { ...idle, status: 'downloading', downloadingVersion: '0.7.0' }, none, null, 'Downloading v0.7.0 in the background…'],
    ['downloading an unknown version', { ...idle, status: 'downloading' }, null, null, 'Downloading v in the background…'],
    ['ready to install', { ...idle, readyUpdate: { version: '0.7.0', releaseNotes: '' } }, found, null, 'v0.7.0 is downloaded and ready to install.'],
    ['the error wins over everything', { ...idle, status: 'downloading' }, found, 'Could not check for updates. Try again later.', 'Could not check for updates. Try again later.'],
  ];
  for (const [name, state, check, error, want] of cases) {
    it(name, () => expect(updateStatusLine(t, state, check, error)).toBe(want));
  }
});
