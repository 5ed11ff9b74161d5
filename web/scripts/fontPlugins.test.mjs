import { describe, expect, it } from 'vitest';

import { latinOnlyFaces } from './fontPlugins.mjs';

const css = [
  "@font-face{font-family:MiSans;font-style:normal;font-weight:400;font-display:swap;src: url('MiSans-Regular.119.woff2') format('woff2');unicode-range:U+20-7e,U+3042,U+30a2,U+65e5;}",
  "@font-face{font-family:MiSans;font-style:normal;font-weight:400;font-display:swap;src: url('MiSans-Regular.5.woff2') format('woff2');unicode-range:U+ff03-ff04,U+ffe0-ffe4;}",
  "@font-face{font-family:MiSans;font-style:normal;font-weight:400;font-display:swap;src: url('MiSans-Regular.97.woff2') format('woff2');unicode-range:U+2000-2e90;}",
].join('\n');

describe('latinOnlyFaces', () => {
  it('keeps only the Latin and symbol ranges of each face, under its own family name', () => {
    const faces = latinOnlyFaces(css).split('\n');
    expect(faces).toHaveLength(2);
    expect(faces[0]).toContain('font-family:"MiSans Latin"');
    expect(faces[0]).toContain("url('MiSans-Regular.119.woff2')");
    expect(faces[0]).toContain('unicode-range:U+20-7e;');
    expect(faces[0]).toContain('font-weight:400');
    expect(faces[1]).toContain('unicode-range:U+2000-2e7f;');
    expect(latinOnlyFaces(css)).not.toContain('Regular.5.woff2');
  });
});
