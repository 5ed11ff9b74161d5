import { describe, expect, it } from 'vitest';

import { latinOnlyFaces, splitFaces, weightedFacesCss } from './fontPlugins.mjs';

const face = (file, ranges, family = 'MiSans', weight = 400) =>
  `@font-face{font-family:${family};font-style:normal;font-weight:${weight};font-display:swap;src: url('${file}') format('woff2');unicode-range:${ranges};}`;

const css = [
  face('MiSans-Regular.119.woff2', 'U+20-7e,U+3042,U+30a2,U+65e5'),
  face('MiSans-Regular.5.woff2', 'U+ff03-ff04,U+ffe0-ffe4'),
  face('MiSans-Regular.97.woff2', 'U+2000-2e90'),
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

const codePoints = (rangeList) =>
  rangeList.split(',').flatMap((range) => {
    const [from, to = from] = range.trim().replace(/^U\+/i, '').split('-').map((hex) => parseInt(hex, 16));
    return Array.from({ length: to - from + 1 }, (_, i) => from + i);
  });

// Which file the engine takes each character from, per family and weight: the last declared face
// whose ranges hold it.
function fileByCharacter(faces) {
  const chosen = new Map();
  for (const { family, weight, file, unicodeRange } of faces) {
    for (const point of codePoints(unicodeRange)) chosen.set(`${family}/${weight}/${point}`, file);
  }
  return chosen;
}

const facesOf = (stylesheet) =>
  [...stylesheet.matchAll(/@font-face\{[^}]*\}/g)].map(([rule]) => ({
    family: /font-family:\s*([^;]+)/.exec(rule)[1].replace(/"/g, ''),
    weight: Number(/font-weight:\s*(\d+)/.exec(rule)[1]),
    file: /url\('([^']+)'\)/.exec(rule)[1],
    unicodeRange: /unicode-range:([^;}]*)/.exec(rule)[1],
  }));

describe('splitFaces', () => {
  it('keeps the named Latin faces in the stylesheet and gives the numbered ones only what no later face takes', () => {
    const small = [
      face('MiSans-Regular.118.woff2', 'U+20-7e,U+4e00-4e10'),
      face('MiSans-Regular.119.woff2', 'U+4e05-4e20,U+ff01'),
      face('MiSans-Regular.98.woff2', 'U+100-110'),
      face('MiSans-Regular.latin-ext.woff2', 'U+100-17f'),
      face('MiSans-Regular.latin.woff2', 'U+20-7f'),
      face('MiSans-Regular.118.woff2', 'U+4e00-4e10', 'MiSans', 600),
    ].join('\n');
    const { firstCss, laterFaces } = splitFaces(small);
    expect(facesOf(firstCss).map((f) => f.file)).toEqual(['MiSans-Regular.latin-ext.woff2', 'MiSans-Regular.latin.woff2']);
    expect(laterFaces).toEqual([
      { family: 'MiSans', weight: 400, file: 'MiSans-Regular.118.woff2', unicodeRange: 'U+4e00-4e04' },
      { family: 'MiSans', weight: 400, file: 'MiSans-Regular.119.woff2', unicodeRange: 'U+4e05-4e20,U+ff01' },
      { family: 'MiSans', weight: 600, file: 'MiSans-Regular.118.woff2', unicodeRange: 'U+4e00-4e10' },
    ]);
  });

  it('takes every character of the package from the same file as before, in any order of trying', async () => {
    const whole = await weightedFacesCss();
    const before = fileByCharacter(facesOf(whole));
    const { firstCss, laterFaces } = splitFaces(whole);
    const first = fileByCharacter(facesOf(firstCss));
    const later = fileByCharacter(laterFaces);
    const laterCount = laterFaces.reduce((sum, f) => sum + codePoints(f.unicodeRange).length, 0);
    expect(laterCount).toBe(later.size);
    for (const key of later.keys()) expect(first.has(key)).toBe(false);
    expect(new Map([...first, ...later])).toEqual(before);
    expect(firstCss).not.toMatch(/\.\d+\.woff2/);
  });
});
