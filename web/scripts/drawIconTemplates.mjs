// Draws the 33 icon templates a user can pick as a skill's icon ("Icon 01" to "Icon 33") as
// 128 × 128 PNG files in assets/skill-icons/, and writes their SHA-256 digests into
// backend/library/icon_template_digests.h, the table the program checks every download against.
// They are our own simple drawings: a coloured tile with a white mark. After changing one, run
// this script, commit the pictures with the table, and publish the new files on the download
// host under /system/skill-icons/<digest>.png.
import { createHash } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  any,
  circle,
  minus,
  polygonShape,
  rect,
  regular,
  render,
  ring,
  roundRect,
  segment,
  strokes,
} from './pictureRaster.mjs';

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
const iconDir = path.join(repoRoot, 'assets', 'skill-icons');
const tableFile = path.join(repoRoot, 'backend', 'library', 'icon_template_digests.h');

const SIZE = 128;
const scaled = (shape) => (x, y) => shape((x * 100) / SIZE, (y * 100) / SIZE);
const ellipse = (cx, cy, rx, ry) => (x, y) => ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;
const star = (cx, cy, outer, inner, n) =>
  polygonShape(Array.from({ length: 2 * n }, (_, i) => {
    const a = -Math.PI / 2 + (i * Math.PI) / n;
    const r = i % 2 === 0 ? outer : inner;
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
  }));

// Each entry: the tile colour and the white marks drawn on it, in a 100 × 100 design space.
const templates = [
  ['#2563eb', polygonShape([[56, 18], [30, 56], [48, 56], [42, 82], [70, 42], [52, 42]])], // bolt
  ['#f59e0b', star(50, 52, 32, 14, 5)], // star
  ['#e11d48', any(circle(38, 42, 14), circle(62, 42, 14), polygonShape([[25, 48], [75, 48], [50, 78]]))], // heart
  ['#475569', minus(any(...Array.from({ length: 8 }, (_, i) => {
    const a = (i * Math.PI) / 4;
    return segment(50, 50, 50 + 30 * Math.cos(a), 50 + 30 * Math.sin(a), 11);
  }), circle(50, 50, 23)), circle(50, 50, 10))], // gear
  ['#7c3aed', minus(roundRect(24, 24, 76, 78, 6), any(rect(48, 24, 52, 78), rect(30, 34, 44, 37), rect(56, 34, 70, 37)))], // book
  ['#ea580c', polygonShape([[28, 72], [32, 58], [64, 26], [74, 36], [42, 68]])], // pencil
  ['#0d9488', any(ring(44, 44, 18, 8), segment(57, 57, 74, 74, 10))], // magnifier
  ['#111827', any(strokes([[26, 34], [42, 50], [26, 66]], 8), rect(50, 62, 74, 69))], // prompt
  ['#4f46e5', any(strokes([[36, 32], [20, 50], [36, 68]], 7), strokes([[64, 32], [80, 50], [64, 68]], 7), segment(56, 28, 44, 72, 7))], // code
  ['#0284c7', any(circle(38, 56, 14), circle(56, 46, 18), circle(68, 58, 12), rect(38, 56, 68, 70))], // cloud
  ['#16a34a', any(minus(ellipse(52, 48, 18, 28), segment(60, 20, 44, 76, 3)), segment(44, 72, 36, 82, 5))], // leaf
  ['#dc2626', minus(any(polygonShape([[50, 14], [68, 46], [32, 46]]), polygonShape([[64, 28], [70, 48], [58, 46]]), circle(50, 58, 20)), ellipse(50, 66, 8, 12))], // flame
  ['#1e3a8a', any(polygonShape([[50, 16], [62, 36], [62, 66], [38, 66], [38, 36]]), polygonShape([[38, 52], [26, 70], [38, 66]]), polygonShape([[62, 52], [74, 70], [62, 66]]), rect(44, 70, 56, 80))], // rocket
  ['#be123c', any(ring(50, 50, 28, 7), ring(50, 50, 14, 7), circle(50, 50, 4))], // target
  ['#0891b2', any(roundRect(22, 24, 78, 64, 10), polygonShape([[32, 60], [32, 80], [50, 62]]))], // chat
  ['#64748b', minus(polygonShape([[28, 18], [60, 18], [74, 32], [74, 82], [28, 82]]), any(rect(36, 42, 66, 46), rect(36, 54, 66, 58), rect(36, 66, 56, 70)))], // document
  ['#d97706', any(roundRect(20, 28, 48, 40, 4), roundRect(20, 34, 80, 76, 6))], // folder
  ['#0f766e', minus(any(ellipse(50, 28, 26, 10), rect(24, 28, 76, 72), ellipse(50, 72, 26, 10)), any(segment(24, 46, 76, 46, 3), segment(24, 60, 76, 60, 3)))], // database
  ['#1d4ed8', minus(polygonShape([[50, 16], [78, 28], [74, 58], [50, 84], [26, 58], [22, 28]]), strokes([[36, 50], [46, 60], [64, 40]], 6))], // shield
  ['#a16207', any(ring(36, 50, 12, 8), rect(46, 46, 80, 54), rect(68, 54, 74, 66), rect(58, 54, 63, 62))], // key
  ['#334155', any(minus(roundRect(28, 46, 72, 80, 6), circle(50, 62, 5)), minus(ring(50, 42, 14, 7), rect(30, 44, 70, 60)))], // lock
  ['#0369a1', any(ring(50, 50, 28, 5), minus(ellipse(50, 50, 12, 28), ellipse(50, 50, 7, 23)), segment(22, 50, 78, 50, 4), segment(27, 36, 73, 36, 3), segment(27, 64, 73, 64, 3))], // globe
  ['#15803d', any(rect(24, 58, 36, 78), rect(44, 40, 56, 78), rect(64, 24, 76, 78))], // bars
  ['#9333ea', minus(circle(50, 50, 28), polygonShape([[50, 50], [50, 16], [84, 16], [84, 50]]))], // pie
  ['#059669', strokes([[26, 52], [42, 68], [74, 34]], 10)], // check
  ['#c2410c', any(rect(44, 22, 56, 78), rect(22, 44, 78, 56))], // plus
  ['#6d28d9', any(regular(38, 40, 13, 6, Math.PI / 6), regular(62, 40, 13, 6, Math.PI / 6), regular(50, 61, 13, 6, Math.PI / 6))], // cells
  ['#0e7490', any(strokes([[20, 40], [32, 30], [44, 40], [56, 30], [68, 40], [80, 30]], 7), strokes([[20, 62], [32, 52], [44, 62], [56, 52], [68, 62], [80, 52]], 7))], // waves
  ['#db2777', minus(polygonShape([[50, 18], [80, 50], [50, 82], [20, 50]]), polygonShape([[50, 34], [64, 50], [50, 66], [36, 50]]))], // diamond
  ['#312e81', minus(circle(50, 50, 28), circle(62, 40, 24))], // moon
  ['#ca8a04', any(circle(50, 50, 14), ...Array.from({ length: 8 }, (_, i) => {
    const a = (i * Math.PI) / 4;
    return segment(50 + 22 * Math.cos(a), 50 + 22 * Math.sin(a), 50 + 32 * Math.cos(a), 50 + 32 * Math.sin(a), 6);
  }))], // sun
  ['#b91c1c', any(polygonShape([[50, 20], [66, 34], [70, 62], [78, 70], [22, 70], [30, 62], [34, 34]]), circle(50, 76, 6))], // bell
  ['#047857', any(polygonShape([[42, 20], [58, 20], [58, 40], [78, 78], [22, 78], [42, 40]]), rect(38, 18, 62, 24))], // flask
];

const tile = roundRect(4, 4, 96, 96, 22);
mkdirSync(iconDir, { recursive: true });
const digests = templates.map(([colour, ...marks], i) => {
  const layers = [
    [scaled(tile), colour],
    ...marks.map((mark) => [scaled((x, y) => tile(x, y) && mark(x, y)), '#ffffff']),
  ];
  const png = render(SIZE, SIZE, layers);
  writeFileSync(path.join(iconDir, `icon-${String(i + 1).padStart(2, '0')}.png`), png);
  return createHash('sha256').update(png).digest('hex');
});
if (new Set(digests).size !== digests.length) throw new Error('two icon templates are the same picture');

const rows = digests.map((d) => `    "${d}",`).join('\n');
writeFileSync(
  tableFile,
  `// The SHA-256 digests of the 33 icon template pictures (assets/skill-icons/icon-01.png to
// icon-33.png), in template order. Written by web/scripts/drawIconTemplates.mjs together with the
// pictures; do not edit by hand.
#pragma once

#include <array>
#include <string_view>

namespace velmor::library {

inline constexpr std::array<std::string_view, ${digests.length}> kIconTemplateDigests = {
${rows}
};

}  // namespace velmor::library
`,
);
