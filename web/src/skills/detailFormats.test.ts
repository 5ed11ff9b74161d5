// File sizes, front matter and icon tones as the detail page shows them.
import { describe, expect, it } from 'vitest';

import { formatFileSize } from './fileSize';
import { splitFrontMatter, stripFrontMatter } from './frontMatter';
import { iconToneOf, isIconDecoded, rememberDecodedIcon } from './iconTone';

describe('formatFileSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10240, '10 KB'],
    [12 * 1024 + 300, '12 KB'],
    [50 * 1024 * 1024, '50 MB'],
    [5 * 1024 ** 3, '5.0 GB'],
    [2048 * 1024 ** 3, '2048 GB'],
  ])('%d bytes read %j', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe('front matter', () => {
  it.each([
    ['---\nname: a\n\ndescription: b\n---\n# Title\nbody', ['name: a', 'description: b'], '# Title\nbody'],
    ['---\r\nname: a\r\n---\r\ntext', ['name: a'], 'text'],
    ['\uFEFF---\nname: a\n---\ntext', ['name: a'], 'text'],
    [' --- \nname: a\n  ---  \ntext', ['name: a'], 'text'],
    ['---\nname: a\nno closing line', [], '---\nname: a\nno closing line'],
    ['# no front matter\n---\nx\n---', [], '# no front matter\n---\nx\n---'],
    ['\uFEFF# marked', [], '\uFEFF# marked'],
  ])('%j', (text, lines, body) => {
    expect(splitFrontMatter(text)).toEqual({ lines, body });
  });

  it('strips front matter for the preview dialog without touching anything else', () => {
    expect(stripFrontMatter('---\na: 1\n---\nbody')).toBe('body');
    expect(stripFrontMatter('---\nunclosed')).toBe('---\nunclosed');
    expect(stripFrontMatter('\uFEFF---\na: 1\n---\nbody')).toBe('body');
    expect(stripFrontMatter('\uFEFF# marked')).toBe('\uFEFF# marked');
  });
});

describe('icon tones', () => {
  it.each([
    ['a', (97 % 12) + 1],
    ['ab', ((97 + 98) % 12) + 1],
    ['', 1],
    ['\u{1F600}', (0xd83d % 12) + 1],
  ])('%j has the tone %d', (name, tone) => {
    expect(iconToneOf(name)).toBe(tone);
  });

  it('forgets every decoded address before the 513th', () => {
    for (let i = 0; i < 512; i += 1) rememberDecodedIcon(`u${i}`);
    expect(isIconDecoded('u0')).toBe(true);
    rememberDecodedIcon('u0');
    expect(isIconDecoded('u511')).toBe(true);
    rememberDecodedIcon('new');
    expect(isIconDecoded('new')).toBe(true);
    expect(isIconDecoded('u0')).toBe(false);
  });
});
