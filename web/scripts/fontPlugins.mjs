// Build-time font assets: the MiSans text faces from their npm package, and the icon font drawn
// from our own glyphs. Both are bundled into the build; nothing is fetched at run time.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

import { buildIconFont } from './iconfont/build.mjs';

const require = createRequire(import.meta.url);

// The four faces the stylesheet declares, and the package's files for them.
const miSansFaces = [
  ['Light', 300],
  ['Regular', 400],
  ['Medium', 500],
  ['Semibold', 600],
];

function miSansDir() {
  return path.join(path.dirname(require.resolve('misans/package.json')), 'lib', 'Normal');
}

// Characters below this code point (Latin, Greek, Cyrillic, general punctuation and symbols) are
// the ones "MiSans Latin" offers; CJK characters are left to the language's own fallback fonts.
const latinLimit = 0x2e7f;

function clipRanges(rangeList) {
  return rangeList
    .split(',')
    .map((range) => range.trim().replace(/^U\+/i, '').split('-'))
    .map(([from, to = from]) => [parseInt(from, 16), Math.min(parseInt(to, 16), latinLimit)])
    .filter(([from, to]) => from <= to)
    .map(([from, to]) => (from === to ? `U+${from.toString(16)}` : `U+${from.toString(16)}-${to.toString(16)}`));
}

// A second family, "MiSans Latin", over the same files but limited to the Latin and symbol
// ranges: Japanese and Korean texts take MiSans's Latin letters and their own CJK glyph shapes.
export function latinOnlyFaces(css) {
  return [...css.matchAll(/@font-face\{[^}]*\}/g)]
    .map(([face]) => {
      const ranges = /unicode-range:([^;}]*)/.exec(face);
      const clipped = ranges === null ? [] : clipRanges(ranges[1]);
      if (clipped.length === 0) return null;
      return face
        .replace(/font-family:\s*[^;]+/, 'font-family:"MiSans Latin"')
        .replace(/unicode-range:[^;}]*/, `unicode-range:${clipped.join(',')}`);
    })
    .filter((face) => face !== null)
    .join('\n');
}

// "virtual:misans.css": the package's per-weight stylesheets with our weights. The module lives
// beside the font files, so their relative addresses resolve and the files are bundled.
export function miSansFonts() {
  const id = path.join(miSansDir(), 'velmor-misans.css');
  return {
    name: 'velmor-misans',
    enforce: 'pre',
    resolveId(source) {
      return source === 'virtual:misans.css' ? id : null;
    },
    async load(requested) {
      if (requested !== id) return null;
      const parts = await Promise.all(
        miSansFaces.map(async ([face, weight]) => {
          const css = await readFile(path.join(miSansDir(), `MiSans-${face}.min.css`), 'utf8');
          const weighted = css.replace(/font-weight:\s*\d+/g, `font-weight:${weight}`);
          return `${weighted}\n${latinOnlyFaces(weighted)}`;
        }),
      );
      return parts.join('\n');
    },
  };
}

// "virtual:iconfont.css": the icon font's four formats and its glyph classes, written to a
// cache folder at the start of each build.
export function iconFont(cacheDir) {
  const cssPath = path.join(cacheDir, 'iconfont.css');
  return {
    name: 'velmor-iconfont',
    enforce: 'pre',
    async buildStart() {
      const files = await buildIconFont();
      await mkdir(cacheDir, { recursive: true });
      await Promise.all(
        Object.entries(files).map(([name, bytes]) => writeFile(path.join(cacheDir, name), bytes)),
      );
    },
    resolveId(source) {
      return source === 'virtual:iconfont.css' ? cssPath : null;
    },
  };
}
