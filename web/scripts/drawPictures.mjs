// Draws the interface's built-in pictures (agent tool emblems, the empty-state picture) as PNG
// files in public/. They are our own simple geometric drawings; run this script after changing
// one and commit the PNGs.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';

const publicDir = fileURLToPath(new URL('../public', import.meta.url));

function hex(colour) {
  const value = parseInt(colour.slice(1), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

// Shapes are tests on a point in picture coordinates.
const circle = (cx, cy, r) => (x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
const ring = (cx, cy, r, w) => (x, y) => Math.abs(Math.hypot(x - cx, y - cy) - r) <= w / 2;
const rect = (x0, y0, x1, y1) => (x, y) => x >= x0 && x <= x1 && y >= y0 && y <= y1;
function roundRect(x0, y0, x1, y1, r) {
  return (x, y) => {
    if (!rect(x0, y0, x1, y1)(x, y)) return false;
    const cx = Math.min(Math.max(x, x0 + r), x1 - r);
    const cy = Math.min(Math.max(y, y0 + r), y1 - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  };
}
function segment(x1, y1, x2, y2, w) {
  return (x, y) => {
    const dx = x2 - x1;
    const dy = y2 - y1;
    const t = Math.max(0, Math.min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)));
    return Math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= w / 2;
  };
}
const strokes = (points, w) => {
  const parts = points.slice(1).map((p, i) => segment(points[i][0], points[i][1], p[0], p[1], w));
  return (x, y) => parts.some((part) => part(x, y));
};
function polygonShape(points) {
  return (x, y) => {
    let inside = false;
    for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
      const [xi, yi] = points[i];
      const [xj, yj] = points[j];
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}
const any = (...shapes) => (x, y) => shapes.some((shape) => shape(x, y));
const minus = (a, b) => (x, y) => a(x, y) && !b(x, y);
const regular = (cx, cy, r, n, turn = 0) =>
  polygonShape(Array.from({ length: n }, (_, i) => {
    const a = turn + (i * 2 * Math.PI) / n;
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
  }));

// Layers are [shape, colour] painted in order, with 4×4 supersampling for smooth edges.
function render(width, height, layers) {
  const png = new PNG({ width, height });
  for (let py = 0; py < height; py += 1) {
    for (let px = 0; px < width; px += 1) {
      let [r, g, b, a] = [0, 0, 0, 0];
      for (const [shape, colour] of layers) {
        let hits = 0;
        for (let sy = 0; sy < 4; sy += 1) {
          for (let sx = 0; sx < 4; sx += 1) if (shape(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4)) hits += 1;
        }
        const cover = hits / 16;
        if (cover === 0) continue;
        const [cr, cg, cb] = hex(colour);
        const outA = cover + a * (1 - cover);
        r = (cr * cover + r * a * (1 - cover)) / outA;
        g = (cg * cover + g * a * (1 - cover)) / outA;
        b = (cb * cover + b * a * (1 - cover)) / outA;
        a = outA;
      }
      const i = (py * width + px) * 4;
      png.data[i] = Math.round(r);
      png.data[i + 1] = Math.round(g);
      png.data[i + 2] = Math.round(b);
      png.data[i + 3] = Math.round(a * 255);
    }
  }
  return PNG.sync.write(png);
}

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
