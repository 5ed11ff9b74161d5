// Draws the interface's built-in pictures (agent tool emblems, the empty-state picture) as PNG
// files in public/. They are our own simple geometric drawings; run this script after changing
// one and commit the PNGs.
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

const publicDir = fileURLToPath(new URL('../public', import.meta.url));

const tile = roundRect(4, 4, 96, 96, 22);
const emblems = {
  'claude-code.png': ['#c96f4a', strokes([[34, 34], [20, 50], [34, 66]], 8), strokes([[66, 34], [80, 50], [66, 66]], 8), segment(56, 30, 44, 70, 8)],
  'codex.png': ['#1f2937', ring(50, 50, 24, 9), circle(50, 50, 7)],
  'gemini.png': ['#3b5bdb', polygonShape([[50, 18], [58, 42], [82, 50], [58, 58], [50, 82], [42, 58], [18, 50], [42, 42]])],
  'cursor.png': ['#111827', polygonShape([[30, 22], [74, 50], [52, 54], [62, 76], [54, 80], [44, 58], [30, 70]])],
  'cline.png': ['#0f766e', rect(24, 30, 76, 40), rect(24, 46, 62, 56), rect(24, 62, 70, 72)],
  'kiro.png': ['#6d28d9', minus(regular(50, 50, 28, 6, Math.PI / 6), circle(50, 50, 11))],
  'opencode.png': ['#374151', minus(roundRect(24, 24, 76, 76, 10), roundRect(34, 34, 66, 66, 4)), rect(44, 44, 56, 56)],
  'trae.png': ['#16a34a', polygonShape([[50, 20], [80, 76], [20, 76]])],
  'windsurf.png': ['#0284c7', strokes([[20, 40], [35, 30], [50, 40], [65, 30], [80, 40]], 8), strokes([[20, 62], [35, 52], [50, 62], [65, 52], [80, 62]], 8)],
  'grok.png': ['#0a0a0a', segment(28, 72, 72, 28, 9), ring(50, 50, 26, 6)],
  'kimi.png': ['#2563eb', circle(38, 50, 14), circle(64, 50, 10)],
  'qoder.png': ['#7c3aed', ring(46, 46, 20, 9), segment(60, 60, 76, 76, 10)],
  'codebuddy.png': ['#db2777', minus(roundRect(22, 30, 78, 70, 16), any(circle(40, 50, 6), circle(60, 50, 6)))],
  'augment.png': ['#065f46', segment(50, 24, 50, 76, 10), segment(24, 50, 76, 50, 10), circle(50, 50, 12)],
  'antigravity.png': ['#9333ea', polygonShape([[50, 78], [78, 30], [22, 30]])],
  'openclaw.png': ['#b91c1c', strokes([[28, 28], [40, 72]], 8), strokes([[50, 24], [50, 76]], 8), strokes([[72, 28], [60, 72]], 8)],
  'warp.png': ['#1e3a8a', polygonShape([[22, 30], [62, 30], [78, 50], [62, 70], [22, 70], [38, 50]])],
  'hermes.png': ['#ca8a04', strokes([[24, 64], [40, 40], [56, 56], [76, 30]], 9)],
  'pi.png': ['#0e7490', rect(24, 28, 76, 37), rect(34, 28, 43, 74), rect(58, 28, 67, 74)],
  'workbuddy.png': ['#ea580c', roundRect(24, 38, 76, 74, 8), minus(roundRect(38, 26, 62, 44, 6), roundRect(44, 32, 56, 44, 2))],
  'zcode.png': ['#4338ca', strokes([[28, 30], [72, 30], [28, 70], [72, 70]], 9)],
  'deepseek-harness.png': ['#1d4ed8', circle(36, 50, 10), circle(64, 50, 10), segment(36, 50, 64, 50, 6), ring(50, 50, 30, 5)],
};

mkdirSync(path.join(publicDir, 'agents'), { recursive: true });
for (const [file, [colour, ...marks]] of Object.entries(emblems)) {
  const layers = [[tile, colour], ...marks.filter(Boolean).map((mark) => [(x, y) => tile(x, y) && mark(x, y), '#ffffff'])];
  writeFileSync(path.join(publicDir, 'agents', file), render(100, 100, layers));
}

// The empty-state picture: an open tray with a soft shadow, 132 × 122.
mkdirSync(path.join(publicDir, 'images'), { recursive: true });
const emptyState = [
  [(x, y) => ((x - 66) / 52) ** 2 + ((y - 104) / 10) ** 2 <= 1, '#e5ebf1'],
  [polygonShape([[24, 62], [40, 26], [92, 26], [108, 62]]), '#dee7ed'],
  [roundRect(24, 60, 108, 100, 8), '#c4ddff'],
  [polygonShape([[24, 62], [50, 62], [56, 74], [76, 74], [82, 62], [108, 62], [108, 70], [24, 70]]), '#9bc9ff'],
  [roundRect(52, 38, 80, 44, 3), '#abb2bf'],
];
writeFileSync(path.join(publicDir, 'images', 'empty-state.png'), render(132, 122, emptyState));
