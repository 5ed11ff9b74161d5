// Keeps a card grid's window (the cards drawn) in step with its scroll container: the visible band
// is read on scroll and resize, row heights and the column count are read from the drawn cards
// after each commit, and the list draws again only when the window or its spacing changes.
import { useEffect, useLayoutEffect, useReducer, useRef } from 'react';
import type { RefObject } from 'react';

import { cardWindow } from './cardWindow';
import type { CardWindow } from './cardWindow';

// Height of a card row before any was measured, and the narrowest column of the grid's template.
const firstEstimate = 170;
const columnMin = 260;
const fallbackGap = 12;
// At least this much of the list beyond each edge of the visible band stays drawn, so that a fast
// scroll or a Tab to the next card finds cards already there.
const minOverscan = 400;

interface Layout {
  columns: number;
  gap: number;
  top: number;
  bottom: number;
  heights: Map<number, number>;
  estimate: number;
}

function initialLayout(): Layout {
  const width = typeof window === 'undefined' ? 1024 : window.innerWidth;
  const height = typeof window === 'undefined' ? 768 : window.innerHeight;
  return {
    columns: Math.max(1, Math.floor((width + fallbackGap) / (columnMin + fallbackGap))),
    gap: fallbackGap,
    top: 0,
    bottom: height,
    heights: new Map(),
    estimate: firstEstimate,
  };
}

function scrollerOf(list: HTMLElement): HTMLElement | null {
  for (let node = list.parentElement; node !== null; node = node.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(node).overflowY)) return node;
  }
  return null;
}

// Columns and row gap as the style resolved them; unchanged where the engine gives no figures.
function readGrid(list: HTMLElement, layout: Layout): boolean {
  const style = getComputedStyle(list);
  const tracks = style.gridTemplateColumns.split(' ').filter((t) => /px$/.test(t)).length;
  const gap = Number.parseFloat(style.rowGap);
  let changed = false;
  if (tracks > 0 && tracks !== layout.columns) {
    layout.columns = tracks;
    layout.heights.clear();
    changed = true;
  }
  if (Number.isFinite(gap) && gap !== layout.gap) {
    layout.gap = gap;
    changed = true;
  }
  return changed;
}

function readBand(list: HTMLElement, scroller: HTMLElement | null, layout: Layout): boolean {
  const listTop = list.getBoundingClientRect().top;
  const viewTop = scroller === null ? 0 : scroller.getBoundingClientRect().top;
  const viewHeight = scroller === null ? window.innerHeight : scroller.clientHeight;
  if (viewHeight <= 0) return false;
  const top = viewTop - listTop;
  const bottom = top + viewHeight;
  if (Math.abs(top - layout.top) < 0.5 && Math.abs(bottom - layout.bottom) < 0.5) return false;
  layout.top = top;
  layout.bottom = bottom;
  return true;
}

// Row heights of the drawn cards (the grid stretches every card of a row to the row's height).
function measureRows(list: HTMLElement, layout: Layout, shown: CardWindow): boolean {
  let changed = false;
  const items = list.children;
  for (let i = 0; i < items.length; i += layout.columns) {
    const height = (items[i] as HTMLElement).getBoundingClientRect().height;
    if (height <= 0) continue;
    const row = Math.floor((shown.start + i) / layout.columns);
    const known = layout.heights.get(row);
    if (known === undefined || Math.abs(known - height) >= 0.5) {
      layout.heights.set(row, height);
      changed = true;
    }
  }
  if (changed) {
    let sum = 0;
    for (const height of layout.heights.values()) sum += height;
    layout.estimate = sum / layout.heights.size;
  }
  return changed;
}

const sameWindow = (a: CardWindow, b: CardWindow) =>
  a.start === b.start && a.end === b.end && Math.abs(a.padTop - b.padTop) < 0.5 && Math.abs(a.padBottom - b.padBottom) < 0.5;

// The window of a grid of `count` cards in `listRef`; `pinned` (an item index) is always drawn.
export function useCardWindow(listRef: RefObject<HTMLElement | null>, count: number, pinned: number | null): CardWindow {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const layoutRef = useRef<Layout | null>(null);
  layoutRef.current ??= initialLayout();
  const layout = layoutRef.current;
  const windowOf = () => {
    const overscan = Math.max(minOverscan, layout.bottom - layout.top);
    return cardWindow(
      { count, columns: layout.columns, gap: layout.gap, rowHeights: layout.heights, estimate: layout.estimate },
      { top: layout.top, bottom: layout.bottom, overscan },
      pinned,
    );
  };
  const shown = windowOf();
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const windowOfRef = useRef(windowOf);
  windowOfRef.current = windowOf;
  const scrollerRef = useRef<HTMLElement | null>(null);

  // After each commit: what the drawn cards show of the grid; draw again before paint if needed.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return;
    scrollerRef.current ??= scrollerOf(list);
    const gridChanged = readGrid(list, layout);
    const bandChanged = readBand(list, scrollerRef.current, layout);
    const rowsChanged = gridChanged ? false : measureRows(list, layout, shownRef.current);
    if ((gridChanged || bandChanged || rowsChanged) && !sameWindow(windowOfRef.current(), shownRef.current)) redraw();
  });

  useEffect(() => {
    const list = listRef.current;
    if (list === null) return undefined;
    const scroller = scrollerRef.current ?? scrollerOf(list);
    scrollerRef.current = scroller;
    let frame: number | null = null;
    const follow = () => {
      frame = null;
      const gridChanged = readGrid(list, layout);
      const bandChanged = readBand(list, scroller, layout);
      if ((gridChanged || bandChanged) && !sameWindow(windowOfRef.current(), shownRef.current)) redraw();
    };
    // One look per frame however many scroll events arrive in it.
    const schedule = () => {
      if (frame === null) frame = requestAnimationFrame(follow);
    };
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    const resize = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
    resize?.observe(list);
    if (scroller !== null) resize?.observe(scroller);
    return () => {
      target.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
      resize?.disconnect();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [listRef, layout]);

  return shown;
}
