// The shown tooltip, in a layer at the end of the page, at its computed fixed position.
import type { CSSProperties, ReactNode, RefObject } from 'react';
import { createPortal } from 'react-dom';

import type { Placement, TooltipPosition } from './placeTooltip';

export interface TooltipLayerProps {
  id: string;
  tipRef: RefObject<HTMLDivElement | null>;
  content: ReactNode;
  wanted: Placement;
  // Null until the first placement: the tooltip is then invisible at the window's top left.
  position: TooltipPosition | null;
}

export function TooltipLayer({ id, tipRef, content, wanted, position }: TooltipLayerProps) {
  const style = {
    position: 'fixed',
    top: position?.top ?? 0,
    left: position?.left ?? 0,
    visibility: position === null ? 'hidden' : 'visible',
    '--ui-tooltip-arrow': `${position?.arrow ?? 0}px`,
  } as CSSProperties;
  return createPortal(
    <div
      ref={tipRef}
      id={id}
      role="tooltip"
      className={`ui-tooltip ui-tooltip--${position?.placement ?? wanted}`}
      style={style}
    >
      <div className="ui-tooltip__body">{content}</div>
      <span className="ui-tooltip__arrow" aria-hidden="true" />
    </div>,
    document.body,
  );
}
