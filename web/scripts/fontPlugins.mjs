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

// A unicode-range list as sorted [from, to] code point pairs, and back.
function parseRanges(rangeList) {
  return rangeList
    .split(',')
    .map((range) => range.trim().replace(/^U\+/i, '').split('-'))
    .map(([from, to = from]) => [parseInt(from, 16), parseInt(to, 16)])
    .sort((a, b) => a[0] - b[0]);
}

function formatRanges(pairs) {
  return pairs
    .map(([from, to]) => (from === to ? `U+${from.toString(16)}` : `U+${from.toString(16)}-${to.toString(16)}`))
    .join(',');
}

function clipRanges(rangeList) {
  return parseRanges(rangeList)
    .map(([from, to]) => [from, Math.min(to, latinLimit)])
    .filter(([from, to]) => from <= to);
}

// `pairs` without the code points of `taken` (both sorted; `taken` disjoint).
function withoutRanges(pairs, taken) {
  const left = [];
  for (let [from, to] of pairs) {
    for (const [takenFrom, takenTo] of taken) {
      if (takenTo < from || takenFrom > to) continue;
      if (takenFrom > from) left.push([from, takenFrom - 1]);
      from = takenTo + 1;
      if (from > to) break;
    }
    if (from <= to) left.push([from, to]);
  }
  return left;
}

// The union of two range lists, sorted and disjoint.
function mergedRanges(a, b) {
  const merged = [];
  for (const [from, to] of [...a, ...b].sort((x, y) => x[0] - y[0])) {
    const last = merged[merged.length - 1];
    if (last !== undefined && from <= last[1] + 1) last[1] = Math.max(last[1], to);
    else merged.push([from, to]);
  }
  return merged;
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
        .replace(/unicode-range:[^;}]*/, `unicode-range:${formatRanges(clipped)}`);
    })
    .filter((face) => face !== null)
    .join('\n');
}

// The faces of a stylesheet in declaration order: the whole rule, family, weight, file and ranges.
function parseFaces(css) {
  return [...css.matchAll(/@font-face\{[^}]*\}/g)].map(([rule]) => ({
    rule,
    family: /font-family:\s*([^;]+)/.exec(rule)[1].replace(/"/g, ''),
    weight: Number(/font-weight:\s*(\d+)/.exec(rule)[1]),
    file: /url\('([^']+)'\)/.exec(rule)[1],
    ranges: parseRanges(/unicode-range:([^;}]*)/.exec(rule)[1]),
  }));
}

// The package slices the text font into files by character: named ones for the Latin, Cyrillic
// and Vietnamese letters, and numbered ones for Han characters, kana and symbols.
const isNumberedFile = (file) => /\.\d+\.woff2$/.test(file);

// Where faces of one family and weight overlap, the engine tries the last declared first. The
// Latin faces stay in the stylesheet, so the first frame already draws Latin text in MiSans; the
// numbered ones (`laterFaces`) are registered once the window shows, each with only the code
// points that no face declared after it takes, so every character comes from the same file as
// if all faces were declared together, whatever order the engine tries them in.
export function splitFaces(css) {
  const faces = parseFaces(css);
  const taken = new Map();
  const laterFaces = [];
  for (const face of [...faces].reverse()) {
    const key = `${face.family}/${face.weight}`;
    const before = taken.get(key) ?? [];
    if (isNumberedFile(face.file)) {
      const own = withoutRanges(face.ranges, before);
      if (own.length > 0) {
        laterFaces.unshift({ family: face.family, weight: face.weight, file: face.file, unicodeRange: formatRanges(own) });
      }
    }
    taken.set(key, mergedRanges(before, face.ranges));
  }
  const firstCss = faces.filter((face) => !isNumberedFile(face.file)).map((face) => face.rule).join('\n');
  return { firstCss, laterFaces };
}

// Each face's stylesheet text: the package's per-weight stylesheet with our weight, and the same
// faces under "MiSans Latin".
export async function weightedFacesCss() {
  const parts = await Promise.all(
    miSansFaces.map(async ([face, weight]) => {
      const css = await readFile(path.join(miSansDir(), `MiSans-${face}.min.css`), 'utf8');
      const weighted = css.replace(/font-weight:\s*\d+/g, `font-weight:${weight}`);
      return `${weighted}\n${latinOnlyFaces(weighted)}`;
    }),
  );
  return parts.join('\n');
}

// "virtual:misans.css": the Latin faces, in the stylesheet. "virtual:misans-later-faces": the
// numbered faces, with each file's address as the build gives it. Both modules live beside the
// font files, so relative addresses resolve and the files are bundled.
export function miSansFonts() {
  const cssId = path.join(miSansDir(), 'velmor-misans.css');
  const laterId = path.join(miSansDir(), 'velmor-misans-later-faces.js');
  // Both modules come from one split, made once per build.
  let split = null;
  return {
    name: 'velmor-misans',
    enforce: 'pre',
    resolveId(source) {
      if (source === 'virtual:misans.css') return cssId;
      if (source === 'virtual:misans-later-faces') return laterId;
      return null;
    },
    async load(requested) {
      if (requested !== cssId && requested !== laterId) return null;
      split ??= weightedFacesCss().then(splitFaces);
      const { firstCss, laterFaces } = await split;
      if (requested === cssId) return firstCss;
      const files = [...new Set(laterFaces.map((face) => face.file))];
      const imports = files.map((file, i) => `import file${i} from './${file}?url';`);
      const rows = laterFaces.map(
        (face) => `[${JSON.stringify(face.family)},${face.weight},file${files.indexOf(face.file)},${JSON.stringify(face.unicodeRange)}]`,
      );
      return `${imports.join('\n')}\nexport const laterFontFaces = [\n${rows.join(',\n')}\n];\n`;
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
