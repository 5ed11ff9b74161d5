// How many installed-target chips fit in one row beside the label, the "more" button and the
// add button, from the widths measured on a hidden copy of the whole row.

export interface ChipRowMeasure {
  rowWidth: number;
  labelWidth: number | null; // null when the label is not shown
  chipWidths: readonly number[];
  moreWidth: number;
  addWidth: number;
  // Items found in the hidden copy, and how many it should hold.
  measuredItems: number;
  expectedItems: number;
}

export const chipSpacing = 8;
const rowAllowance = 4;

export function visibleChipCount(measure: ChipRowMeasure): number {
  const { rowWidth, labelWidth, chipWidths, moreWidth, addWidth } = measure;
  const total = chipWidths.length;
  const available = rowWidth - rowAllowance;
  const widths = [labelWidth ?? 1, ...chipWidths, moreWidth, addWidth];
  // Nothing sensible was measured (not laid out yet, or hidden): show everything.
  if (available <= 0 || measure.measuredItems < measure.expectedItems || widths.some((w) => w <= 0)) {
    return total;
  }
  for (let shown = total; shown >= 0; shown -= 1) {
    const items = [
      ...(labelWidth === null ? [] : [labelWidth]),
      ...chipWidths.slice(0, shown),
      ...(shown < total ? [moreWidth] : []),
      addWidth,
    ];
    const needed = items.reduce((sum, width) => sum + width, 0) + chipSpacing * (items.length - 1);
    if (needed <= available) return shown;
  }
  return 0;
}
