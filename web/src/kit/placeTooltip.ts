// Where a tooltip goes: the wanted side when it has room, else the opposite side, kept inside the
// window, with the arrow pointing at the anchor's centre.

export type Placement = 'top' | 'bottom' | 'left' | 'right';

export interface Box {
  top: number;
  left: number;
  right: number;
  bottom: number;
}

export interface TooltipPosition {
  placement: Placement;
  top: number;
  left: number;
  arrow: number;
}

const gap = 8;
const margin = 8;
const arrowInset = 16;

const opposite: Record<Placement, Placement> = {
  top: 'bottom',
  bottom: 'top',
  left: 'right',
  right: 'left',
};

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), Math.max(low, high));
}

function hasRoom(side: Placement, anchor: Box, w: number, h: number, W: number, H: number) {
  switch (side) {
    case 'top':
      return anchor.top - h - gap >= margin;
    case 'bottom':
      return anchor.bottom + h + gap <= H - margin;
    case 'left':
      return anchor.left - w - gap >= margin;
    case 'right':
      return anchor.right + w + gap <= W - margin;
  }
}

export function placeTooltip(
  anchor: Box,
  size: { width: number; height: number },
  wanted: Placement,
  viewport: { width: number; height: number },
): TooltipPosition {
  const { width: w, height: h } = size;
  const { width: W, height: H } = viewport;
  const placement = hasRoom(wanted, anchor, w, h, W, H) ? wanted : opposite[wanted];
  const centreX = (anchor.left + anchor.right) / 2;
  const centreY = (anchor.top + anchor.bottom) / 2;
  let top: number;
  let left: number;
  if (placement === 'top' || placement === 'bottom') {
    left = centreX - w / 2;
    top = placement === 'top' ? anchor.top - h - gap : anchor.bottom + gap;
  } else {
    top = centreY - h / 2;
    left = placement === 'left' ? anchor.left - w - gap : anchor.right + gap;
  }
  top = clamp(top, margin, H - h - margin);
  left = clamp(left, margin, W - w - margin);
  const vertical = placement === 'top' || placement === 'bottom';
  const arrow = vertical
    ? clamp(centreX - left, arrowInset, w - arrowInset)
    : clamp(centreY - top, arrowInset, h - arrowInset);
  return { placement, top, left, arrow };
}
