// Which rows of a card grid to draw: the rows that meet the visible band widened by the overscan,
// plus the row holding keyboard focus, with the height of the rows left out above and below so that
// the list keeps its full height and the scroll position means the same as with every card drawn.

export interface GridGeometry {
  count: number;
  columns: number;
  gap: number;
  // Measured heights by row; rows never drawn use `estimate`.
  rowHeights: ReadonlyMap<number, number>;
  estimate: number;
}

export interface VisibleBand {
  // Top and bottom of the visible part, in pixels from the top of the list.
  top: number;
  bottom: number;
  overscan: number;
}

export interface CardWindow {
  start: number;
  end: number;
  padTop: number;
  padBottom: number;
}

export function rowCount(count: number, columns: number): number {
  return Math.ceil(count / Math.max(1, columns));
}

// The card window for `band`; `pinned` (an item index or null) is always inside it.
export function cardWindow(grid: GridGeometry, band: VisibleBand, pinned: number | null): CardWindow {
  const columns = Math.max(1, grid.columns);
  const rows = rowCount(grid.count, columns);
  if (rows === 0) return { start: 0, end: 0, padTop: 0, padBottom: 0 };
  // tops[r] is where row r begins; tops[rows] is the full height plus one trailing gap.
  const tops = new Array<number>(rows + 1);
  tops[0] = 0;
  for (let r = 0; r < rows; r += 1) tops[r + 1] = (tops[r] as number) + (grid.rowHeights.get(r) ?? grid.estimate) + grid.gap;
  const from = band.top - band.overscan;
  const to = band.bottom + band.overscan;
  let first = 0;
  while (first < rows - 1 && (tops[first + 1] as number) - grid.gap < from) first += 1;
  let last = first;
  while (last < rows - 1 && (tops[last + 1] as number) < to) last += 1;
  if (pinned !== null && pinned >= 0 && pinned < grid.count) {
    const pinnedRow = Math.floor(pinned / columns);
    first = Math.min(first, pinnedRow);
    last = Math.max(last, pinnedRow);
  }
  return {
    start: first * columns,
    end: Math.min(grid.count, (last + 1) * columns),
    padTop: tops[first] as number,
    padBottom: (tops[rows] as number) - (tops[last + 1] as number),
  };
}
