// Filled outlines for the icon font, drawn on a 24-unit grid (y grows downwards). Strokes become
// polygons; every outline runs the same way, so overlapping parts merge under the non-zero fill
// rule, and holes run the other way.

const TAU = Math.PI * 2;

function signedArea(points) {
  let area = 0;
  for (let i = 0; i < points.length; i += 1) {
    const [x1, y1] = points[i];
    const [x2, y2] = points[(i + 1) % points.length];
    area += x1 * y2 - x2 * y1;
  }
  return area / 2;
}

// One closed outline; `hole` outlines run against the others.
export function polygon(points, hole = false) {
  const clockwise = signedArea(points) > 0;
  const ordered = clockwise === !hole ? points : [...points].reverse();
  return [ordered];
}

function arcPoints(cx, cy, r, from, to, steps) {
  const points = [];
  for (let i = 0; i <= steps; i += 1) {
    const a = from + ((to - from) * i) / steps;
    points.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
  }
  return points;
}

export function disc(cx, cy, r, hole = false) {
  return polygon(arcPoints(cx, cy, r, 0, TAU, 48).slice(0, -1), hole);
}

export function ring(cx, cy, r, width) {
  return [...disc(cx, cy, r + width / 2), ...disc(cx, cy, r - width / 2, true)];
}

// A straight stroke with round ends.
export function line(x1, y1, x2, y2, width = 2) {
  const angle = Math.atan2(y2 - y1, x2 - x1);
  const h = width / 2;
  const end = arcPoints(x2, y2, h, angle - Math.PI / 2, angle + Math.PI / 2, 8);
  const start = arcPoints(x1, y1, h, angle + Math.PI / 2, angle + (3 * Math.PI) / 2, 8);
  return polygon([...end, ...start]);
}

// Connected strokes; round joints come from the round ends overlapping.
export function polyline(points, width = 2, closed = false) {
  const out = [];
  const last = closed ? points.length : points.length - 1;
  for (let i = 0; i < last; i += 1) {
    const [x1, y1] = points[i];
    const [x2, y2] = points[(i + 1) % points.length];
    out.push(...line(x1, y1, x2, y2, width));
  }
  return out;
}

function roundRectPoints(x, y, w, h, r) {
  const q = Math.PI / 2;
  return [
    ...arcPoints(x + w - r, y + r, r, -q, 0, 6),
    ...arcPoints(x + w - r, y + h - r, r, 0, q, 6),
    ...arcPoints(x + r, y + h - r, r, q, 2 * q, 6),
    ...arcPoints(x + r, y + r, r, 2 * q, 3 * q, 6),
  ];
}

export function roundRect(x, y, w, h, r = 2, hole = false) {
  return polygon(roundRectPoints(x, y, w, h, Math.max(0.01, r)), hole);
}

// The outline of a rounded rectangle, `width` thick, centred on its edges.
export function roundRectStroke(x, y, w, h, r = 2, width = 2) {
  const d = width / 2;
  return [
    ...roundRect(x - d, y - d, w + width, h + width, r + d),
    ...roundRect(x + d, y + d, w - width, h - width, Math.max(0.01, r - d), true),
  ];
}

// A thick circular arc from angle `from` to `to` (radians, clockwise on screen) with round ends.
export function arcStroke(cx, cy, r, from, to, width = 2) {
  const outer = arcPoints(cx, cy, r + width / 2, from, to, 40);
  const inner = arcPoints(cx, cy, r - width / 2, to, from, 40);
  const ends = [from, to].flatMap((a) => disc(cx + r * Math.cos(a), cy + r * Math.sin(a), width / 2));
  return [...polygon([...outer, ...inner]), ...ends];
}

// Points of a rectangle turned about the grid's centre point (cx, cy).
export function turnedRect(cx, cy, w, h, angle, distance) {
  const ux = Math.cos(angle);
  const uy = Math.sin(angle);
  const mx = cx + ux * distance;
  const my = cy + uy * distance;
  const corners = [
    [-h / 2, -w / 2],
    [h / 2, -w / 2],
    [h / 2, w / 2],
    [-h / 2, w / 2],
  ];
  return polygon(corners.map(([a, b]) => [mx + a * ux - b * uy, my + a * uy + b * ux]));
}

// The part of circle 1 that circle 2 does not cover.
export function crescent(c1, r1, c2, r2) {
  const inside2 = ([x, y]) => (x - c2[0]) ** 2 + (y - c2[1]) ** 2 < r2 * r2;
  const inside1 = ([x, y]) => (x - c1[0]) ** 2 + (y - c1[1]) ** 2 < r1 * r1;
  const ring1 = arcPoints(c1[0], c1[1], r1, 0, TAU, 180).slice(0, -1);
  const ring2 = arcPoints(c2[0], c2[1], r2, 0, TAU, 180).slice(0, -1);
  const startAt = ring1.findIndex((p, i) => inside2(ring1[(i + ring1.length - 1) % ring1.length]) && !inside2(p));
  const outer = [];
  for (let i = 0; i < ring1.length; i += 1) {
    const p = ring1[(startAt + i) % ring1.length];
    if (inside2(p)) break;
    outer.push(p);
  }
  const innerStart = ring2.findIndex((p, i) => !inside1(ring2[(i + 1) % ring2.length]) && inside1(p));
  const inner = [];
  for (let i = 0; i < ring2.length; i += 1) {
    const p = ring2[(innerStart - i + ring2.length) % ring2.length];
    if (!inside1(p)) break;
    inner.push(p);
  }
  return polygon([...outer, ...inner]);
}

// SVG path data of a list of outlines.
export function toPathData(outlines, transform) {
  return outlines
    .map((points) => {
      const mapped = points.map(([x, y]) => transform(x, y));
      return `M${mapped.map(([x, y]) => `${x.toFixed(1)} ${y.toFixed(1)}`).join('L')}Z`;
    })
    .join('');
}
