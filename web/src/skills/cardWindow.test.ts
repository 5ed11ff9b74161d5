// The card window: which rows are drawn for a visible band, and spacing that keeps the list at the
// height it would have with every card drawn.
import { describe, expect, it } from 'vitest';

import { cardWindow } from './cardWindow';
import type { GridGeometry } from './cardWindow';

const grid = (count: number, heights: [number, number][] = []): GridGeometry => ({
  count,
  columns: 3,
  gap: 10,
  rowHeights: new Map(heights),
  estimate: 90,
});

// Rows of 90 px with 10 px gaps start every 100 px.
const fullHeight = (g: GridGeometry) => {
  const rows = Math.ceil(g.count / g.columns);
  let sum = 0;
  for (let r = 0; r < rows; r += 1) sum += (g.rowHeights.get(r) ?? g.estimate) + g.gap;
  return sum - g.gap;
};

describe('cardWindow', () => {
  it.each([
    { what: 'top of the list', band: [0, 250], pinned: null, start: 0, end: 9, padTop: 0 },
    { what: 'a band ending inside a gap draws no row below it', band: [0, 195], pinned: null, start: 0, end: 6, padTop: 0 },
    { what: 'middle of the list', band: [1000, 1250], pinned: null, start: 30, end: 39, padTop: 1000 },
    { what: 'a row just above the band is left out', band: [1092, 1250], pinned: null, start: 33, end: 39, padTop: 1100 },
    { what: 'the end of the list, last row short', band: [9800, 10100], pinned: null, start: 294, end: 301, padTop: 9800 },
    { what: 'a band past the end still draws the last row', band: [20000, 20300], pinned: null, start: 300, end: 301, padTop: 10000 },
    { what: 'the focused card far above stays drawn', band: [1000, 1250], pinned: 4, start: 3, end: 39, padTop: 100 },
    { what: 'the focused card far below stays drawn', band: [0, 250], pinned: 100, start: 0, end: 102, padTop: 0 },
    { what: 'an index outside the list pins nothing', band: [0, 250], pinned: 400, start: 0, end: 9, padTop: 0 },
  ])('$what', ({ band, pinned, start, end, padTop }) => {
    const g = grid(301);
    const shown = cardWindow(g, { top: band[0] as number, bottom: band[1] as number, overscan: 0 }, pinned);
    expect(shown).toMatchObject({ start, end, padTop });
    // Whatever is drawn, the rows left out above and below plus the drawn rows make the full height.
    const drawnRows = Math.ceil((end - start) / 3);
    expect(shown.padTop + drawnRows * 90 + (drawnRows - 1) * 10 + shown.padBottom).toBe(fullHeight(g));
  });

  it('widens the band by the overscan on both sides', () => {
    const shown = cardWindow(grid(301), { top: 1000, bottom: 1250, overscan: 300 }, null);
    expect(shown).toMatchObject({ start: 21, end: 48, padTop: 700 });
  });

  it('places rows by their measured heights and the rest by the estimate', () => {
    const g = grid(30, [
      [0, 290],
      [1, 40],
    ]);
    // Row 0 ends at 290, row 1 spans 300-340, row 2 starts at 350.
    expect(cardWindow(g, { top: 295, bottom: 345, overscan: 0 }, null)).toMatchObject({ start: 3, end: 6, padTop: 300 });
    const shown = cardWindow(g, { top: 360, bottom: 400, overscan: 0 }, null);
    expect(shown).toMatchObject({ start: 6, end: 9, padTop: 350 });
    expect(shown.padTop + 90 + shown.padBottom).toBe(fullHeight(g));
  });

  it('draws nothing for an empty list and everything for a band covering it', () => {
    expect(cardWindow(grid(0), { top: 0, bottom: 500, overscan: 100 }, null)).toEqual({ start: 0, end: 0, padTop: 0, padBottom: 0 });
    expect(cardWindow(grid(7), { top: -50, bottom: 5000, overscan: 0 }, null)).toEqual({ start: 0, end: 7, padTop: 0, padBottom: 0 });
  });
});
