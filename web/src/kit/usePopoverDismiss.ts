// Closing an open popover: a mouse press outside all of its parts, or Escape. Escape is taken
// before any other handler of the page, so a dialog under the popover stays open, and focus goes
// back to the element that opened the popover. An `onEscape` handler, when given, answers Escape
// instead of `onClose` (for popovers where a press outside keeps a choice and Escape drops it).
import { useEffect, useRef } from 'react';
import type { RefObject } from 'react';

export function usePopoverDismiss(
  open: boolean,
  parts: readonly RefObject<HTMLElement | null>[],
  onClose: () => void,
  returnFocusTo: RefObject<HTMLElement | null>,
  onEscape?: () => void,
): void {
  const latest = useRef({ parts, onClose, returnFocusTo, onEscape });
  latest.current = { parts, onClose, returnFocusTo, onEscape };

  useEffect(() => {
    if (!open) return undefined;
    const onPointerDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      const inside = latest.current.parts.some((part) => target !== null && part.current?.contains(target));
      if (!inside) latest.current.onClose();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      (latest.current.onEscape ?? latest.current.onClose)();
      latest.current.returnFocusTo.current?.focus();
    };
    document.addEventListener('mousedown', onPointerDown, true);
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('mousedown', onPointerDown, true);
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, [open]);
}
