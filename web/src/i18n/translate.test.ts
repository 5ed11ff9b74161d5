import { describe, expect, it } from 'vitest';

import { dictionaries } from './dictionaries';
import { localeOptions } from './locales';
import { fillPlaceholders, translate } from './translate';
import type { TextParams } from './translate';

const placeholdersOf = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();

describe('fillPlaceholders', () => {
  const cases: Array<[string, string, Record<string, unknown> | undefined, string]> = [
    ['fills a named value', '{name} added.', { name: 'Lint Fixer' }, 'Lint Fixer added.'],
    ['keeps a placeholder without value, braces included', '{name} added.', undefined, '{name} added.'],
    ['writes zero', '{success} ok, {failed} failed', { success: 2, failed: 0 }, '2 ok, 0 failed'],
    ['writes numbers without grouping', '{count} items', { count: 12345 }, '12345 items'],
    ['does not rescan a filled value', '{name}', { name: '{count}', count: 3 }, '{count}'],
    ['ignores parameters the text does not name', 'plain', { name: 'x' }, 'plain'],
    ['fills every occurrence', '{a}-{a}', { a: 'x' }, 'x-x'],
    ['leaves braces around non-names alone', '{} { a } {a.b} {_x1}', { a: 1, _x1: 'y' }, '{} { a } {a.b} y'],
    ['uses own entries only', '{toString}', {}, '{toString}'],
    ['keeps a placeholder whose value is undefined at run time', '{name} added.', { name: undefined }, '{name} added.'],
    ['keeps a placeholder whose value is null at run time', 'edited {time}', { time: null }, 'edited {time}'],
    ['writes an empty value as nothing', '[{name}]', { name: '' }, '[]'],
  ];
  it.each(cases)('%s', (_name, text, params, expected) => {
    expect(fillPlaceholders(text, params as TextParams | undefined)).toBe(expected);
  });
});

describe('translate', () => {
  it('looks up the text of the locale', () => {
    expect(translate('en-US', 'windowTitlebar.close')).toBe('Close');
    expect(translate('zh-CN', 'errors.timeout')).toBe('请求超时，请检查网络后重试。');
  });

  it('names the product the same way in every language', () => {
    for (const { value } of localeOptions) expect(translate(value, 'app.title')).toBe('Velmor');
  });

  it('shows the key for a key no dictionary holds', () => {
    expect(translate('en-US', 'nope.missing' as never)).toBe('nope.missing');
  });

  it.each(['constructor', 'toString', 'hasOwnProperty', '__proto__'])(
    'shows the key "%s" itself instead of an inherited member',
    (key) => {
      expect(translate('en-US', key as never)).toBe(key);
      expect(translate('zh-CN', key as never, { name: 'x' })).toBe(key);
    },
  );

  it.each(['fr-FR', 'constructor', ''])('shows the key for the locale "%s" outside the four', (locale) => {
    expect(translate(locale as never, 'app.title')).toBe('app.title');
  });

  it('fills a skill name, and shows the placeholder when no name is given', () => {
    expect(translate('en-US', 'deviceSkills.addSkillSuccess', { name: 'Lint Fixer' })).toBe('Lint Fixer added.');
    expect(translate('en-US', 'deviceSkills.addSkillSuccess')).toBe('{name} added.');
    expect(translate('en-US', 'deviceSkills.addSkillSuccess', { success: 1 })).toBe('{name} added.');
  });

  it('writes a zero count', () => {
    expect(translate('en-US', 'deviceSkills.deployAddedPartial', { name: 'Lint Fixer', success: 2, failed: 0 })).toBe(
      'Lint Fixer partially installed: 2 succeeded, 0 failed.',
    );
  });

  it('keeps the line break of the install link text', () => {
    const text = translate('en-US', 'deviceSkills.installShareText', { name: 'Lint Fixer', url: 'https://x.test/i/1' });
    expect(text).toBe(
      'Velmor Skill "Lint Fixer" install link (copy it to your AI assistant to install):\nhttps://x.test/i/1',
    );
  });
});

describe('dictionaries', () => {
  const reference = dictionaries['en-US'];
  it.each(localeOptions.map((option) => option.value))('%s has the same keys and placeholders', (locale) => {
    const dictionary = dictionaries[locale];
    expect(Object.keys(dictionary).sort()).toEqual(Object.keys(reference).sort());
    for (const [key, text] of Object.entries(reference)) {
      expect([key, placeholdersOf(dictionary[key as keyof typeof reference])]).toEqual([key, placeholdersOf(text)]);
      expect(dictionary[key as keyof typeof reference].trim()).not.toBe('');
    }
  });

  it('offers the four languages in picker order with their own names', () => {
    expect(localeOptions).toEqual([
      { value: 'zh-CN', label: '简体中文' },
      { value: 'en-US', label: 'English' },
      { value: 'ja-JP', label: '日本語' },
      { value: 'ko-KR', label: '한국어' },
    ]);
  });

  it('keeps the shared failure texts exactly', () => {
    expect(dictionaries['en-US']['errors.network']).toBe(
      'Could not connect to the cloud service. Check your network and try again.',
    );
    expect(dictionaries['zh-CN']['errors.network']).toBe('无法连接云端服务，请检查网络后重试。');
    expect(dictionaries['en-US']['errors.desktopOnly']).toBe('This feature is only available in the Velmor desktop app.');
    expect(dictionaries['zh-CN']['errors.desktopOnly']).toBe('此功能仅在 Velmor 桌面应用中可用，请在应用中打开。');
    expect(dictionaries['en-US']['scan.watcherFailed']).toBe(
      'Automatic folder monitoring could not start. Manual refresh is still available.',
    );
    expect(dictionaries['zh-CN']['scan.watcherFailed']).toBe('目录自动监听未能启动，仍可使用手动刷新。');
    expect(dictionaries['zh-CN']['scan.failed']).toBe('扫描失败，请稍后重试。');
    expect(dictionaries['en-US']['scan.failed']).toBe('Scan failed. Try again later.');
  });
});
