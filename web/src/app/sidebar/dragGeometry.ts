// The arithmetic of dragging a row within a list: when a press becomes a drag, where the dragged
// row would land, how far the other rows make way, and how fast the list scrolls near its edges.

// A press becomes a drag once the pointer has moved this far vertically; less is a click.
export const dragActivationPx = 4;
const autoScrollZonePx = 32;
const autoScrollMinHeightPx = 64;
const autoScrollMaxStepPx = 14;

export interface RowBox {
  top: number;
  height: number;
}

export function isDragActivated(startY: number, y: number): boolean {
  return Math.abs(y - startY) >= dragActivationPx;
}

// The distance from one row to the next: between the first two rows' tops, or the row's own
// height plus 4 px when it is alone.
export function rowStep(rows: readonly RowBox[], draggedHeight: number): number {
  if (rows.length >= 2) return Math.max(1, (rows[1] as RowBox).top - (rows[0] as RowBox).top);
  return draggedHeight + 4;
}

// Where the dragged row would land: the number of other rows whose centre lies above its centre.
export function targetIndex(centres: readonly number[], startIndex: number, draggedCentre: number): number {
  return centres.filter((centre, index) => index !== startIndex && centre < draggedCentre).length;
}

// How far a row that is not dragged moves to make room.
export function rowShift(index: number, startIndex: number, target: number, step: number): number {
  if (target > startIndex && index > startIndex && index <= target) return -step;
  if (target < startIndex && index >= target && index < startIndex) return step;
  return 0;
}

// The scroll of one animation frame while the pointer is near the container's top or bottom.
export function autoScrollStep(pointerY: number, containerTop: number, containerBottom: number): number {
  if (containerBottom - containerTop <= autoScrollMinHeightPx) return 0;
  const toTop = pointerY - containerTop;
  const toBottom = containerBottom - pointerY;
  const nearer = Math.min(toTop, toBottom);
  if (nearer >= autoScrollZonePx) return 0;
  const depth = (autoScrollZonePx - nearer) / autoScrollZonePx;
  const step = Math.max(1, Math.round(autoScrollMaxStepPx * Math.min(1, depth)));
  return toTop <= toBottom ? -step : step;
}

export function moveId(ids: readonly string[], id: string, target: number): string[] {
  const rest = ids.filter((other) => other !== id);
  rest.splice(target, 0, id);
  return rest;
}
