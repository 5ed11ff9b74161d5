// Builds the icon font ("iconfont": WOFF2, WOFF, TrueType and SVG) and its stylesheet from the
// glyph drawings. Units per em 1024, ascent 896, descent -128.
import svg2ttf from 'svg2ttf';
import ttf2woff from 'ttf2woff';
import wawoff2 from 'wawoff2';

import { glyphs } from './glyphs.mjs';
import { toPathData } from './shapes.mjs';

const unitsPerEm = 1024;
const ascent = 896;
const scale = unitsPerEm / 24;

// Grid units (y down from the top of the em) to font units (y up from the baseline).
const toFontUnits = (x, y) => [x * scale, ascent - y * scale];

export function svgFont() {
  const glyphElements = glyphs.map(([name, code, draw]) => {
    const d = toPathData(draw(), toFontUnits);
    return `<glyph glyph-name="${name}" unicode="&#x${code.toString(16)};" horiz-adv-x="${unitsPerEm}" d="${d}"/>`;
  });
  return [
    '<?xml version="1.0" standalone="no"?>',
    '<svg xmlns="http://www.w3.org/2000/svg"><defs>',
    `<font id="iconfont" horiz-adv-x="${unitsPerEm}">`,
    `<font-face font-family="iconfont" font-weight="400" font-style="normal" units-per-em="${unitsPerEm}" ascent="${ascent}" descent="${ascent - unitsPerEm}"/>`,
    `<missing-glyph horiz-adv-x="${unitsPerEm}"/>`,
    ...glyphElements,
    '</font></defs></svg>',
  ].join('\n');
}

export function iconStylesheet() {
  const rules = glyphs.map(
    ([name, code]) => `.icon-${name}::before {\n  content: "\\${code.toString(16)}";\n}`,
  );
  return [
    '@font-face {',
    '  font-family: "iconfont";',
    '  src: url("iconfont.woff2") format("woff2"), url("iconfont.woff") format("woff"),',
    '    url("iconfont.ttf") format("truetype"), url("iconfont.svg#iconfont") format("svg");',
    '}',
    '.iconfont {',
    '  font-family: "iconfont" !important;',
    '  font-size: 16px;',
    '  font-style: normal;',
    '  -webkit-font-smoothing: antialiased;',
    '  -moz-osx-font-smoothing: grayscale;',
    '}',
    ...rules,
    '',
  ].join('\n');
}

// Every file of the font, by name.
export async function buildIconFont() {
  const svg = svgFont();
  const ttf = Buffer.from(svg2ttf(svg, { ts: 0 }).buffer);
  const woff = Buffer.from(ttf2woff(new Uint8Array(ttf)).buffer);
  const woff2 = Buffer.from(await wawoff2.compress(ttf));
  return {
    'iconfont.svg': Buffer.from(svg),
    'iconfont.ttf': ttf,
    'iconfont.woff': woff,
    'iconfont.woff2': woff2,
    'iconfont.css': Buffer.from(iconStylesheet()),
  };
}
