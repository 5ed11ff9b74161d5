// A window drag region of the frameless window. A press on the region itself starts moving the
// window only once the pointer has moved with the button held, so a double click on the region
// reaches toggle-maximize instead of being swallowed by a move the first press already started.
import { useEffect, useRef } from 'react';
import type { MouseEvent } from 'react';

import { runWindowAction, startWindowDragging } from '../host/operations/windowOperations';

export const windowDragThresholdPx = 4;

export function movedPastThreshold(start: { x: number; y: number }, point: { x: number; y: number }): boolean {
  return Math.max(Math.abs(point.x - start.x), Math.abs(point.y - start.y)) >= windowDragThresholdPx;
}

export interface DragRegionHandlers {
  onMouseDown: (event: MouseEvent<HTMLElement>) => void;
  onDoubleClick: (event: MouseEvent<HTMLElement>) => void;
}

export function useWindowDragRegion(): DragRegionHandlers {
  const stopWatching = useRef<() => void>(() => undefined);
  useEffect(() => () => stopWatching.current(), []);

  const onMouseDown = (event: MouseEvent<HTMLElement>) => {
    if (event.target !== event.currentTarget || event.button !== 0) return;
    stopWatching.current();
    const start = { x: event.screenX, y: event.screenY };
    const onMove = (move: globalThis.MouseEvent) => {
      if ((move.buttons & 1) === 0) return stopWatching.current();
      if (!movedPastThreshold(start, { x: move.screenX, y: move.screenY })) return undefined;
      stopWatching.current();
      void startWindowDragging();
      return undefined;
    };
    const onUp = () => stopWatching.current();
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    stopWatching.current = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      stopWatching.current = () => undefined;
    };
  };

  const onDoubleClick = (event: MouseEvent<HTMLElement>) => {
    if (event.target === event.currentTarget) void runWindowAction('toggleMaximize');
  };

  return { onMouseDown, onDoubleClick };
}
