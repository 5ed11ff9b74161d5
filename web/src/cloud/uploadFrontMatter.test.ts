import { describe, expect, it } from 'vitest';

import { parseUploadFrontMatter } from './uploadFrontMatter';

describe('parseUploadFrontMatter', () => {
  it.each([
    ['---\nslug: my-skill\nicon: "icon.png"\n---\n# x', { slug: 'my-skill', icon: 'icon.png' }],
    ['---\r\nSlug : \'quoted\' \r\nICON:blob:abc\r\n---', { slug: 'quoted', icon: 'blob:abc' }],
    ['  ---  \nslug: a\nslug: b\n---', { slug: 'b' }],
    ['---\nslug: a\nslug: ""\n---', { slug: 'a' }],
    ['---\nname: x\nno colon here\ndescription: a: b\n---', {}],
    ['---\nicon: one\n---\nicon: two', { icon: 'one' }],
    ['# title\n---\nslug: a\n---', {}],
    ['', {}],
    ['---\nslug: never closed', { slug: 'never closed' }],
  ])('%j gives %j', (text, expected) => {
    expect(parseUploadFrontMatter(text)).toEqual(expected);
  });
});

// The same texts as the native reader's table of values written over several lines: both sides
// take them alike.
describe('parseUploadFrontMatter with values written over several lines', () => {
  it.each([
    ['byte-order mark', '\uFEFF---\nslug: s\n---\n', { slug: 's' }],
    ['literal, clipped', '---\nslug: |\n  one\n  two\n\nicon: i\n---\n', { slug: 'one\ntwo\n', icon: 'i' }],
    ['literal, stripped', '---\nslug: |-\n  one\n  two\nicon: i\n---', { slug: 'one\ntwo', icon: 'i' }],
    ['literal, kept', '---\nslug: |+\n  one\n\n\nicon: i\n---', { slug: 'one\n\n\n', icon: 'i' }],
    ['folded with a second paragraph', '---\nslug: >\n  one\n  two\n\n  three\n---', { slug: 'one two\nthree\n' }],
    ['folded around a more-indented line', '---\nslug: >-\n  one\n    code\n  two\n---', { slug: 'one\n  code\ntwo' }],
    ['indentation digit', '---\nslug: |2-\n    deeper\n  level\n---', { slug: '  deeper\nlevel' }],
    ['digit, chomping and a comment', '---\nslug: >2- # note\n  a\n  b\n---', { slug: 'a b' }],
    ['indicator with nothing below', '---\nslug: |-\nicon: i\n---', { icon: 'i' }],
    ['empty block keeps the earlier value', '---\nslug: s\nslug: >\n---', { slug: 's' }],
    ['block ends at the closing line', '---\nslug: |\n  one\n---\nicon: body\n', { slug: 'one\n' }],
    ['block holds key-like lines as text', '---\nslug: |-\n  one\n  icon: x\n---', { slug: 'one\nicon: x' }],
    ['block under a nested key', '---\nmeta:\n  slug: |-\n    one\n    two\n---', { slug: 'one\ntwo' }],
    ['CRLF block', '---\r\nslug: >-\r\n  one\r\n  two\r\n---\r\n', { slug: 'one two' }],
    ['plain value continued', '---\nslug: one\n  two\n  three\nicon: i\n---', { slug: 'one two three', icon: 'i' }],
    ['quoted value continued', '---\nslug: "one\n  two"\n---', { slug: 'one two' }],
    ['empty value continued below', '---\nslug:\n  one\n  two\n---', { slug: 'one two' }],
    ['an empty line in a continued value', '---\nslug: one\n\n  two\n---', { slug: 'one\ntwo' }],
    ['an indented key ends the value', '---\nslug: one\n  icon: i\n---', { slug: 'one', icon: 'i' }],
    ['a colon inside a word continues', '---\nslug: see\n  https://x.y/z\n---', { slug: 'see https://x.y/z' }],
    ['a line not indented ends the value', '---\nslug: one\ntwo\n---', { slug: 'one' }],
    ['an empty value over a list', '---\nslug:\n  - a\n  - b\n---', {}],
  ])('%s', (_label, text, expected) => {
    expect(parseUploadFrontMatter(text)).toEqual(expected);
  });
});
