// Measures the hidden copy of the chip row after every layout and whenever the row is resized,
// and keeps the number of chips that fit.
import { useLayoutEffect, useState } from 'react';
import type { RefObject } from 'react';

import { visibleChipCount } from './fitChips';

function widthsOf(container: HTMLElement, part: string): number[] {
  return Array.from(container.querySelectorAll<HTMLElement>(`[data-chip-part="${part}"]`)).map(
    (element) => element.getBoundingClientRect().width,
  );
}

export function useVisibleChipCount(
  rowRef: RefObject<HTMLElement | null>,
  measureRef: RefObject<HTMLElement | null>,
  targetCount: number,
  withLabel: boolean,
): number {
  const [shown, setShown] = useState(targetCount);
  const [, setResizes] = useState(0);

  useLayoutEffect(() => {
    const row = rowRef.current;
    const copy = measureRef.current;
    if (row === null || copy === null) return;
    const labels = widthsOf(copy, 'label');
    const more = widthsOf(copy, 'more');
    const add = widthsOf(copy, 'add');
    const chips = widthsOf(copy, 'chip');
    const next = visibleChipCount({
      rowWidth: row.getBoundingClientRect().width,
      labelWidth: withLabel ? (labels[0] ?? 0) : null,
      chipWidths: chips,
      moreWidth: more[0] ?? 0,
      addWidth: add[0] ?? 0,
      measuredItems: labels.length + chips.length + more.length + add.length,
      expectedItems: (withLabel ? 1 : 0) + targetCount + 2,
    });
    setShown((current) => (current === next ? current : next));
  });

  useLayoutEffect(() => {
    const row = rowRef.current;
    if (row === null || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => setResizes((count) => count + 1));
    observer.observe(row);
    return () => observer.disconnect();
  }, [rowRef]);

  return Math.min(shown, targetCount);
}
