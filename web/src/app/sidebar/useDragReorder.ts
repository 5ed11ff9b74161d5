// Drag to reorder the rows of one list: a press on a row becomes a drag after a 4 px vertical
// move, the rows make way by transforms only, the list scrolls near its edges, and the new order
// is reported once, when the drag ends.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent, RefObject } from 'react';

import { autoScrollStep, isDragActivated, moveId, rowShift, rowStep, targetIndex } from './dragGeometry';
import type { RowBox } from './dragGeometry';
import { settleRows, snapshotRowTops } from './settleRows';

export interface DragReorder {
  containerRef: RefObject<HTMLElement | null>;
  draggingId: string | null;
  startDrag: (id: string, event: ReactPointerEvent<HTMLElement>) => void;
  consumeDragClick: () => boolean;
}

interface Drag {
  id: string;
  startIndex: number;
  target: number;
  pointerId: number;
  startY: number;
  pointerY: number;
  grabOffset: number;
  rows: HTMLElement[];
  boxes: RowBox[];
  step: number;
  scroller: HTMLElement | null;
  scrollStart: number;
  active: boolean;
  frame: number;
  end: (apply: boolean) => void;
}

function reducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}

function scrollContainerOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return null;
}

const scrolledSince = (drag: Drag) => (drag.scroller?.scrollTop ?? 0) - drag.scrollStart;

// Places every row for the current pointer position.
function layoutRows(drag: Drag): void {
  const dragged = drag.boxes[drag.startIndex] as RowBox;
  const centre = drag.pointerY - drag.grabOffset + dragged.height / 2 + scrolledSince(drag);
  const centres = drag.boxes.map((box) => box.top + box.height / 2);
  drag.target = targetIndex(centres, drag.startIndex, centre);
  drag.rows.forEach((row, index) => {
    const shift =
      index === drag.startIndex
        ? drag.pointerY - drag.startY + scrolledSince(drag)
        : rowShift(index, drag.startIndex, drag.target, drag.step);
    row.style.transform = shift === 0 ? '' : `translateY(${shift}px)`;
  });
}

function autoScroll(drag: Drag): void {
  const scroller = drag.scroller;
  if (scroller === null || !drag.active) return;
  const box = scroller.getBoundingClientRect();
  const step = autoScrollStep(drag.pointerY, box.top, box.bottom);
  if (step === 0) return;
  const before = scroller.scrollTop;
  scroller.scrollTop = before + step;
  if (scroller.scrollTop === before) return;
  layoutRows(drag);
  drag.frame = requestAnimationFrame(() => autoScroll(drag));
}

export function useDragReorder(ids: readonly string[], onReorder: (ids: string[]) => void): DragReorder {
  const containerRef = useRef<HTMLElement | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const dragRef = useRef<Drag | null>(null);
  const dragged = useRef(false);
  const settling = useRef<Map<string, number> | null>(null);
  const latest = useRef({ ids, onReorder });
  latest.current = { ids, onReorder };

  // After the list re-rendered in its new order, rows glide from where they were shown.
  useLayoutEffect(() => {
    const tops = settling.current;
    const container = containerRef.current;
    if (tops === null || container === null) return;
    settling.current = null;
    settleRows(container, tops, reducedMotion());
  });

  const startDrag = useCallback((id: string, event: ReactPointerEvent<HTMLElement>) => {
    const container = containerRef.current;
    const startIndex = latest.current.ids.indexOf(id);
    if (event.button !== 0 || container === null || startIndex < 0 || dragRef.current !== null) return;
    const rows = Array.from(container.querySelectorAll<HTMLElement>('[data-reorder-id]'));
    const boxes = rows.map((row) => {
      const box = row.getBoundingClientRect();
      return { top: box.top, height: box.height };
    });
    const row = event.currentTarget;
    const scroller = scrollContainerOf(container);
    const drag: Drag = {
      id,
      startIndex,
      target: startIndex,
      pointerId: event.pointerId,
      startY: event.clientY,
      pointerY: event.clientY,
      grabOffset: event.clientY - row.getBoundingClientRect().top,
      rows,
      boxes,
      step: rowStep(boxes, boxes[startIndex]?.height ?? 0),
      scroller,
      scrollStart: scroller?.scrollTop ?? 0,
      active: false,
      frame: 0,
      end: () => undefined,
    };
    const onMove = (move: PointerEvent) => {
      if (move.pointerId !== drag.pointerId) return;
      drag.pointerY = move.clientY;
      if (!drag.active) {
        if (!isDragActivated(drag.startY, move.clientY)) return;
        drag.active = true;
        document.body.style.cursor = 'grabbing';
        const transition = reducedMotion() ? '' : 'transform var(--velmor-motion-fast) var(--velmor-ease-standard)';
        rows.forEach((other, index) => {
          if (index !== startIndex) other.style.transition = transition;
        });
        setDraggingId(id);
      }
      layoutRows(drag);
      cancelAnimationFrame(drag.frame);
      drag.frame = requestAnimationFrame(() => autoScroll(drag));
    };
    const onUp = (up: PointerEvent) => up.pointerId === drag.pointerId && drag.end(true);
    const onCancel = (cancel: PointerEvent) => cancel.pointerId === drag.pointerId && drag.end(false);
    const onKey = (key: KeyboardEvent) => key.key === 'Escape' && drag.end(false);
    const onBlur = () => drag.end(true);
    drag.end = (apply) => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onCancel);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', onBlur);
      cancelAnimationFrame(drag.frame);
      dragRef.current = null;
      if (!drag.active) return;
      document.body.style.cursor = '';
      dragged.current = true;
      settling.current = snapshotRowTops(rows);
      rows.forEach((other) => {
        other.style.transform = '';
        other.style.transition = '';
      });
      setDraggingId(null);
      const { ids: current, onReorder: report } = latest.current;
      if (apply && drag.target !== drag.startIndex) report(moveId(current, id, drag.target));
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', onBlur);
    try {
      row.setPointerCapture(event.pointerId);
    } catch {
      // a pointer that is already gone cannot be captured; the window listeners still work
    }
    dragRef.current = drag;
  }, []);

  const consumeDragClick = useCallback(() => {
    const value = dragged.current;
    dragged.current = false;
    return value;
  }, []);

  useEffect(() => () => dragRef.current?.end(false), []);

  return { containerRef, draggingId, startDrag, consumeDragClick };
}
