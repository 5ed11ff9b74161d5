// Where a popover opens beside the element that opened it: below when it fits, above when it
// does not or when asked to open upwards and there is room, always kept inside the window.

export interface AnchorBox {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface PopoverSize {
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface PopoverPosition {
  top: number;
  left: number;
}

export type PopoverDirection = 'down' | 'up';

const gap = 8;
const margin = 8;

export function placePopover(
  anchor: AnchorBox,
  popover: PopoverSize,
  viewport: Viewport,
  direction: PopoverDirection = 'down',
): PopoverPosition {
  const fitsBelow = anchor.bottom + gap + popover.height <= viewport.height - margin;
  const roomAbove = anchor.top - popover.height - gap >= margin;
  const above = !fitsBelow || (direction === 'up' && roomAbove);
  const top = above ? Math.max(margin, anchor.top - popover.height - gap) : anchor.bottom + gap;
  const left = Math.min(Math.max(anchor.left, margin), viewport.width - popover.width - margin);
  return { top, left };
}

const overflowGap = 4;
const overflowBottomMargin = 8;

// The chip row's overflow list: under its button, or above it when it would pass the bottom
// margin; right-aligned with the button unless that would push it past the window's left edge.
export function placeOverflowPopover(
  button: AnchorBox,
  popover: PopoverSize,
  viewport: Viewport,
): PopoverPosition {
  const below = button.bottom + overflowGap;
  const top =
    below + popover.height > viewport.height - overflowBottomMargin
      ? button.top - popover.height - overflowGap
      : below;
  const rightAligned = button.right - popover.width;
  return { top, left: rightAligned < 0 ? button.left : rightAligned };
}
