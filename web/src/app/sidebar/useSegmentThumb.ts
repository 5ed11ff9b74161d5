// Places the sliding thumb of a segmented switch under its active option. The options take the
// width their labels need (a long label gets the larger part), so the thumb follows the option's
// measured box rather than assuming equal halves; until there is a box to measure (first paint,
// no layout) the stylesheet's equal halves stand.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import type { CSSProperties } from 'react';

const optionSelector = '.sidebar__segmented-option';

interface ThumbBox {
  offset: number;
  width: number;
}

// The thumb's box for the option at `index`, relative to the group's first option; null when
// the options have no size yet.
function thumbBoxOf(options: ReadonlyArray<{ offsetLeft: number; offsetWidth: number }>, index: number): ThumbBox | null {
  const first = options[0];
  const active = options[index];
  if (first === undefined || active === undefined || active.offsetWidth <= 0) return null;
  return { offset: active.offsetLeft - first.offsetLeft, width: active.offsetWidth };
}

export function useSegmentThumb(activeIndex: number) {
  const groupRef = useRef<HTMLDivElement | null>(null);
  const [box, setBox] = useState<ThumbBox | null>(null);

  const measure = useCallback(() => {
    const group = groupRef.current;
    if (group === null) return;
    const next = thumbBoxOf(Array.from(group.querySelectorAll<HTMLElement>(optionSelector)), activeIndex);
    setBox((current) => (current?.offset === next?.offset && current?.width === next?.width ? current : next));
  }, [activeIndex]);

  useLayoutEffect(() => {
    measure();
    const group = groupRef.current;
    if (group === null || typeof ResizeObserver === 'undefined') return;
    // Labels change width with the language and the window's width class; re-measure then.
    const observer = new ResizeObserver(measure);
    observer.observe(group);
    for (const option of group.querySelectorAll(optionSelector)) observer.observe(option);
    return () => observer.disconnect();
  }, [measure]);

  const thumbStyle: CSSProperties | undefined =
    box === null ? undefined : { width: `${box.width}px`, transform: `translateX(${box.offset}px)` };
  return { groupRef, thumbStyle };
}
