// Cutting a long text into blocks loses and reorders nothing and prefers line ends.
import { describe, expect, it } from 'vitest';

import { textBlocks } from './PlainTextPreview';

describe('textBlocks', () => {
  it.each([
    ['short', 'abc', 8, ['abc']],
    ['at line ends', 'aaaa\nbbbb\ncccc\n', 8, ['aaaa\n', 'bbbb\n', 'cccc\n']],
    ['one long line', 'abcdefghijk', 4, ['abcd', 'efgh', 'ijk']],
    ['a surrogate pair at the cut', 'abc\u{1F600}def', 4, ['abc', '\u{1F600}de', 'f']],
    ['empty', '', 4, ['']],
  ])('%s', (_name, text, length, blocks) => {
    expect(textBlocks(text, length)).toEqual(blocks);
    expect(textBlocks(text, length).join('')).toBe(text);
  });
});
