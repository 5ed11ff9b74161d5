// Keeps a fixed popover placed beside its anchor while it is shown: on showing, when its inputs
// change, on any scroll in the document and on window resize.
import { useCallback, useLayoutEffect, useState } from 'react';
import type { RefObject } from 'react';

import { placePopover } from './placePopover';
import type { PopoverDirection, PopoverPosition } from './placePopover';

export function usePopoverPosition(
  anchorRef: RefObject<HTMLElement | null>,
  popoverRef: RefObject<HTMLElement | null>,
  shown = true,
  extra: unknown = undefined,
  direction: PopoverDirection = 'down',
): PopoverPosition | null {
  const [position, setPosition] = useState<PopoverPosition | null>(null);

  const update = useCallback(() => {
    const anchor = anchorRef.current;
    const popover = popoverRef.current;
    if (anchor === null || popover === null) return;
    const next = placePopover(
      anchor.getBoundingClientRect(),
      { width: popover.offsetWidth, height: popover.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
      direction,
    );
    // An unchanged position keeps the same state object, so nothing re-renders.
    setPosition((current) =>
      current !== null && current.top === next.top && current.left === next.left ? current : next,
    );
  }, [anchorRef, popoverRef, direction]);

  useLayoutEffect(() => {
    if (!shown) {
      setPosition(null);
      return undefined;
    }
    update();
    document.addEventListener('scroll', update, true);
    window.addEventListener('resize', update);
    return () => {
      document.removeEventListener('scroll', update, true);
      window.removeEventListener('resize', update);
    };
  }, [shown, update, extra]);

  return position;
}
