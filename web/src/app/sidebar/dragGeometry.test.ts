import { describe, expect, it } from 'vitest';

import { autoScrollStep, isDragActivated, moveId, rowShift, rowStep, targetIndex } from './dragGeometry';

describe('drag geometry', () => {
  it('treats a move below 4 px as a click and 4 px or more, either way, as a drag', () => {
    const cases: [number, boolean][] = [[0, false], [3, false], [-3, false], [3.9, false], [4, true], [-4, true], [40, true]];
    for (const [dy, want] of cases) expect(isDragActivated(100, 100 + dy), `${dy}`).toBe(want);
  });

  it('steps by the distance of the first two rows, or the height plus 4 px for a single row', () => {
    expect(rowStep([{ top: 10, height: 36 }, { top: 50, height: 36 }], 36)).toBe(40);
    expect(rowStep([{ top: 10, height: 36 }, { top: 10, height: 36 }], 36)).toBe(1);
    expect(rowStep([{ top: 10, height: 36 }], 36)).toBe(40);
  });

  it('lands the dragged row after the other rows whose centre lies above its centre', () => {
    const centres = [20, 60, 100, 140];
    const cases: [number, number, number][] = [
      [0, 59, 0], [0, 61, 1], [0, 500, 3], [3, 10, 0], [3, 99, 2], [3, 101, 3], [1, 19, 0], [1, 61, 1], [1, 101, 2],
    ];
    for (const [start, centre, want] of cases) expect(targetIndex(centres, start, centre), `${start}@${centre}`).toBe(want);
  });

  it('moves the rows between start and target by one step towards the start', () => {
    // Row 1 dragged down to 3: rows 2 and 3 move up; dragged up to 0 from 3: rows 0..2 move down.
    expect([0, 1, 2, 3, 4].map((i) => rowShift(i, 1, 3, 40))).toEqual([0, 0, -40, -40, 0]);
    expect([0, 1, 2, 3, 4].map((i) => rowShift(i, 3, 0, 40))).toEqual([40, 40, 40, 0, 0]);
    expect([0, 1, 2].map((i) => rowShift(i, 1, 1, 40))).toEqual([0, 0, 0]);
  });

  it('scrolls faster the deeper the pointer is in the edge zone, and not in small containers', () => {
    const cases: [number, number][] = [
      [200, 0], [132, 0], [131.5, -1], [116, -7], [100 + 1, -14], [80, -14], [300, 14], [268.5, 1],
    ];
    for (const [y, want] of cases) expect(autoScrollStep(y, 100, 300), `${y}`).toBe(want);
    expect(autoScrollStep(101, 100, 164)).toBe(0);
  });

  it('moves an id to its target place', () => {
    expect(moveId(['a', 'b', 'c', 'd'], 'a', 2)).toEqual(['b', 'c', 'a', 'd']);
    expect(moveId(['a', 'b', 'c', 'd'], 'd', 0)).toEqual(['d', 'a', 'b', 'c']);
  });
});
