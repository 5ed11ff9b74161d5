import { describe, expect, it } from 'vitest';

import { englishDeviceTexts } from '../../test-fixtures/i18n/quoted/englishDeviceTexts';
import { englishTexts } from '../../test-fixtures/i18n/quoted/englishTexts';
import { chineseTexts, japaneseTexts, koreanTexts } from '../../test-fixtures/i18n/quoted/otherLanguageTexts';
import { dictionaries } from './dictionaries';
import type { TextKey } from './dictionaries';
import { localeOptions } from './locales';
import type { Locale } from './locales';
import { translate } from './translate';

const locales = localeOptions.map((option) => option.value);
const placeholdersOf = (text: string) =>
  [...new Set([...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]))].sort();

// The namespaces and how many keys each holds, in every language.
const keysPerNamespace: Array<[string, number]> = [
  ['app', 1],
  ['common', 10],
  ['nav', 16],
  ['windowTitlebar', 3],
  ['errors', 3],
  ['scan', 2],
  ['authDialog', 17],
  ['profile', 24],
  ['settings', 49],
  ['updates', 8],
  ['skillItem', 1],
  ['skills', 25],
  ['skillDetail', 25],
  ['deviceSkills', 242],
  ['personalSkills', 35],
  ['teamSkills', 113],
];

// Every key that takes placeholders, grouped by the names it takes; all other keys take none.
const keysByPlaceholders: Array<[string[], TextKey[]]> = [
  [['seconds'], ['profile.resendCountdown']],
  [['code'], ['profile.developmentCodeDescription']],
  [
    ['version'],
    [
      'settings.downloadingUpdate', 'settings.updateReady', 'settings.updateFound',
      'updates.availableTitle', 'updates.readyBarText', 'updates.releaseNotesTitle',
    ],
  ],
  [['cloudName', 'localName'], ['skills.similarConflictDescription']],
  [
    ['count'],
    [
      'skills.globalScanAdded', 'skills.globalScanRemoved', 'skillDetail.fileCount',
      'skillDetail.removeLocalDeploymentsDescription', 'skillDetail.changeSummary',
      'deviceSkills.uploadBatchFailed', 'deviceSkills.scanIssues', 'deviceSkills.scanIssuesDescription',
      'deviceSkills.cloudReclaimSuccess', 'deviceSkills.cloudReclaimConflictHint',
      'deviceSkills.cloudReclaimErrorHint', 'deviceSkills.cloudReclaimMissingHint',
      'deviceSkills.cloudUpdateAvailable', 'personalSkills.removeDescription',
      'personalSkills.removeSuccess', 'teamSkills.membersCount', 'teamSkills.removeDescription',
      'teamSkills.removeSuccess', 'teamSkills.reviewPendingBatch',
    ],
  ],
  [
    ['name'],
    [
      'skills.removeDeploymentTooltip', 'skills.removeDeploymentSuccess', 'skillDetail.unbindSuccess',
      'skillDetail.versionAuthor', 'deviceSkills.addSkillSuccess', 'deviceSkills.addSkillTargetTitle',
      'deviceSkills.updateSuccess', 'deviceSkills.uploadToCloudSuccess',
      'deviceSkills.uninstallConfirmMessage', 'deviceSkills.uninstallSuccess',
      'deviceSkills.uninstallFailed', 'deviceSkills.uploadSuccess', 'deviceSkills.editInfoSaved',
      'deviceSkills.addDeploymentTitle', 'deviceSkills.removeProjectDeploymentConfirmMessage',
      'deviceSkills.removeFromLibraryConfirmMessage', 'deviceSkills.deployRemoved',
      'deviceSkills.removedFromLibrary', 'deviceSkills.linkReplacedDescription',
      'deviceSkills.linkReplacedUsedLibrary', 'deviceSkills.linkReplacedKeptTarget',
      'deviceSkills.linkReplacedKeptBoth', 'deviceSkills.cloudConflictDescription',
      'deviceSkills.projectConflictDescription', 'deviceSkills.projectPushed',
      'deviceSkills.projectPulled', 'deviceSkills.projectResolved', 'personalSkills.installTitle',
      'personalSkills.installSuccess', 'teamSkills.changeMemberRole', 'teamSkills.installTitle',
      'teamSkills.installSuccess', 'teamSkills.inviteLinkShareText', 'teamSkills.qrInvite',
      'teamSkills.removeMemberDescription', 'teamSkills.transferOwnerDescription',
      'teamSkills.leaveTitle', 'teamSkills.publishSuccess', 'teamSkills.reviewPending',
      'teamSkills.reviewApproved', 'teamSkills.reviewRejected', 'teamSkills.publishSuccessCircle',
      'teamSkills.reviewPendingCircle', 'teamSkills.reviewApprovedCircle',
      'teamSkills.reviewRejectedCircle', 'teamSkills.disbandTitle',
    ],
  ],
  [
    ['failed', 'name', 'success'],
    [
      'deviceSkills.addSkillPartial', 'deviceSkills.deployAddedPartial',
    ],
  ],
  [
    ['time'],
    [
      'deviceSkills.lastModified', 'deviceSkills.createdAt', 'deviceSkills.badgeUpdated',
    ],
  ],
  [['name', 'url'], ['deviceSkills.installShareText']],
  [['count', 'name'], ['deviceSkills.copySkillSuccess']],
  [['fail', 'ok'], ['deviceSkills.copySkillPartial']],
  [['conflicts', 'errors'], ['deviceSkills.cloudReclaimSummary']],
  [['failed', 'skipped', 'success'], ['deviceSkills.cloudUpdateBatchResult']],
  [
    ['name', 'version'],
    [
      'deviceSkills.resetSkillDone', 'deviceSkills.rollbackVersionConfirmMessage',
      'deviceSkills.rollbackVersionDone',
    ],
  ],
  [['agent', 'name'], ['deviceSkills.removeDeploymentConfirmMessage']],
  [['name', 'success'], ['deviceSkills.deployAdded']],
  [
    ['hash'],
    [
      'deviceSkills.cloudConflictLocalSide', 'deviceSkills.cloudConflictRemoteSide',
    ],
  ],
  [
    ['failed', 'success'],
    [
      'personalSkills.installPartial', 'teamSkills.installPartial',
    ],
  ],
  [
    ['date'],
    [
      'teamSkills.inviteLinkCurrent', 'teamSkills.qrExpires',
    ],
  ],
];

const fixedTexts: Array<[Locale, Readonly<Partial<Record<TextKey, string>>>]> = [
  ['en-US', { ...englishTexts, ...englishDeviceTexts }],
  ['zh-CN', chineseTexts],
  ['ja-JP', japaneseTexts],
  ['ko-KR', koreanTexts],
];

describe('text catalogue', () => {
  it.each(locales)('%s holds the keys of every namespace and no others', (locale) => {
    const keys = Object.keys(dictionaries[locale]);
    const counted = keysPerNamespace.map(([namespace]) => [
      namespace,
      keys.filter((key) => key.startsWith(`${namespace}.`)).length,
    ]);
    expect(counted).toEqual(keysPerNamespace);
    expect(keys).toHaveLength(574);
    for (const key of keys) expect(key).toMatch(/^[a-zA-Z]+\.[a-z][A-Za-z0-9]*$/);
  });

  it.each(locales)('%s uses exactly the placeholders each key takes', (locale) => {
    const expected = new Map<string, string[]>();
    for (const [names, keys] of keysByPlaceholders) for (const key of keys) expected.set(key, [...names].sort());
    const wrong = Object.entries(dictionaries[locale])
      .map(([key, text]) => [key, placeholdersOf(text), expected.get(key) ?? []] as const)
      .filter(([, found, wanted]) => found.join() !== wanted.join());
    expect(wrong).toEqual([]);
  });

  it.each(locales)('%s has a text for every key, plain and not blank', (locale) => {
    for (const [key, text] of Object.entries(dictionaries[locale])) {
      expect([key, text.trim().length > 0]).toEqual([key, true]);
      expect([key, /<\/?[a-z][^>]*>|&[a-z]+;/i.test(text)]).toEqual([key, false]);
    }
  });

  it.each(fixedTexts)('%s keeps the fixed texts word for word', (locale, texts) => {
    const dictionary: Readonly<Record<string, string>> = dictionaries[locale];
    const differing = Object.entries(texts)
      .filter(([key, text]) => dictionary[key] !== text)
      .map(([key, text]) => ({ key, expected: text, actual: dictionary[key] }));
    expect(differing).toEqual([]);
  });

  it('reaches every role name and role description through the role, in every language', () => {
    const roleKey = (role: string, suffix = '') =>
      `teamSkills.role${role.charAt(0).toUpperCase()}${role.slice(1)}${suffix}` as TextKey;
    const asked = [
      ...['owner', 'admin', 'member', 'viewer'].map((role) => roleKey(role)),
      ...['admin', 'member', 'viewer'].map((role) => roleKey(role, 'Description')),
    ];
    for (const locale of locales) {
      for (const key of asked) {
        expect([locale, key, Object.hasOwn(dictionaries[locale], key)]).toEqual([locale, key, true]);
      }
    }
    expect(asked.map((key) => translate('en-US', key))).toEqual([
      'Owner',
      'Admin',
      'Member',
      'Read-only member',
      'Can manage the space',
      'Can publish skills',
      'Read-only access',
    ]);
  });

  it('gives each language its own wording apart from the product name', () => {
    // A text left in English in another dictionary is a missed translation.
    const sameAsEnglish = (locale: Locale) =>
      Object.entries(dictionaries[locale])
        .filter(([key, text]) => text === dictionaries['en-US'][key as TextKey])
        .map(([key]) => key);
    for (const locale of ['zh-CN', 'ja-JP', 'ko-KR'] as const) expect(sameAsEnglish(locale)).toEqual(['app.title']);
  });
});
