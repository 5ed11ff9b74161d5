// A tooltip on one anchor element: shown on hover or keyboard focus after a delay, placed beside
// the anchor in a layer at the end of the page.
import { cloneElement, isValidElement, useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import type { ReactElement, ReactNode, SyntheticEvent } from 'react';

import { TooltipLayer } from './TooltipLayer';
import { placeTooltip } from './placeTooltip';
import type { Placement, TooltipPosition } from './placeTooltip';
import { useTooltipTimers } from './useTooltipTimers';

export interface TooltipProps {
  content: ReactNode;
  placement?: Placement;
  delayDuration?: number;
  closeDuration?: number;
  disabled?: boolean;
  children: ReactElement;
}

type AnchorProps = Record<string, unknown> & { disabled?: boolean; 'aria-label'?: string };
type Handler = (event: SyntheticEvent) => void;

function chain(own: unknown, added: Handler): Handler {
  return (event) => {
    if (typeof own === 'function') (own as Handler)(event);
    added(event);
  };
}

function isEmpty(content: ReactNode): boolean {
  return content === null || content === undefined || content === false || content === '';
}

export function Tooltip(props: TooltipProps) {
  const { content, placement = 'top', delayDuration = 400, closeDuration = 80 } = props;
  const { disabled = false, children } = props;
  const timers = useTooltipTimers(delayDuration, closeDuration);
  const { shown, scheduleShow, scheduleHide, hideNow } = timers;
  const anchorRef = useRef<HTMLElement | null>(null);
  const tipRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<TooltipPosition | null>(null);
  const tooltipId = useId();

  const place = useCallback(() => {
    const anchor = anchorRef.current;
    const tip = tipRef.current;
    if (anchor === null || tip === null) return;
    setPosition(
      placeTooltip(anchor.getBoundingClientRect(), { width: tip.offsetWidth, height: tip.offsetHeight }, placement, {
        width: window.innerWidth,
        height: window.innerHeight,
      }),
    );
  }, [placement]);

  useLayoutEffect(() => {
    if (!shown) {
      setPosition(null);
      return undefined;
    }
    place();
    const onEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') hideNow();
    };
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    window.addEventListener('keydown', onEscape);
    return () => {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
      window.removeEventListener('keydown', onEscape);
    };
  }, [shown, place, hideNow]);

  useEffect(() => {
    if (disabled || isEmpty(content)) hideNow();
  }, [disabled, content, hideNow]);

  if (disabled || isEmpty(content) || !isValidElement(children)) return children;
  const anchorProps = children.props as AnchorProps;
  const handlers = {
    onPointerEnter: (event: SyntheticEvent) => {
      if ((event.nativeEvent as PointerEvent).pointerType !== 'touch') scheduleShow();
    },
    onPointerLeave: () => scheduleHide(),
    onPointerDown: () => hideNow(),
    onFocus: (event: SyntheticEvent) => {
      const target = event.target as HTMLElement;
      if (typeof target.matches === 'function' && safeMatches(target, ':focus-visible')) scheduleShow();
    },
    onBlur: () => scheduleHide(),
    onKeyDown: (event: SyntheticEvent) => {
      if ((event.nativeEvent as KeyboardEvent).key === 'Escape') hideNow();
    },
  };
  // An IconButton's label is its name already; describing it again would repeat it.
  const describes = shown && !(typeof content === 'string' && content === anchorProps['aria-label']);
  const tooltip = shown ? (
    <TooltipLayer id={tooltipId} tipRef={tipRef} content={content} wanted={placement} position={position} />
  ) : null;

  if (anchorProps.disabled === true) {
    // A disabled element gets no pointer events: a wrapper listens for it.
    return (
      <span
        className="ui-tooltip-anchor"
        ref={(node) => {
          anchorRef.current = node;
        }}
        aria-describedby={describes ? tooltipId : undefined}
        {...handlers}
      >
        {children}
        {tooltip}
      </span>
    );
  }
  const ownRef = anchorProps.ref;
  const merged: Record<string, unknown> = {
    ref: (node: HTMLElement | null) => {
      anchorRef.current = node;
      if (typeof ownRef === 'function') ownRef(node);
      else if (ownRef !== null && typeof ownRef === 'object') (ownRef as { current: unknown }).current = node;
    },
  };
  for (const [name, handler] of Object.entries(handlers)) merged[name] = chain(anchorProps[name], handler);
  if (describes) merged['aria-describedby'] = tooltipId;
  return (
    <>
      {cloneElement(children, merged)}
      {tooltip}
    </>
  );
}

function safeMatches(element: HTMLElement, selector: string): boolean {
  try {
    return element.matches(selector);
  } catch {
    return false;
  }
}
