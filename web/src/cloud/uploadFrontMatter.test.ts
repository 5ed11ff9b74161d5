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
