// Focus and keys of an open dialog: focus moves in on opening and back out on closing, Tab stays
// inside the panel, Escape closes. Both keys act only for the topmost dialog.
import { useEffect, useRef } from 'react';
import type { RefObject } from 'react';

import { isTopDialog, pushDialog, removeDialog } from './dialogStack';
import { focusableIn } from './focusable';

function trapTab(event: KeyboardEvent, panel: HTMLElement): void {
  const focusable = focusableIn(panel);
  if (focusable.length === 0) {
    event.preventDefault();
    panel.focus();
    return;
  }
  const first = focusable[0] as HTMLElement;
  const last = focusable[focusable.length - 1] as HTMLElement;
  if (event.shiftKey && document.activeElement === first) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && document.activeElement === last) {
    event.preventDefault();
    first.focus();
  }
}

// The focus steps run when the dialog opens and again whenever `closeOnEscape` changes while it
// is open. The dialog keeps its place in the stack across such a re-run, and a dialog with another
// one above it never takes focus from that one.
export function useDialogFocus(
  open: boolean,
  panelRef: RefObject<HTMLElement | null>,
  onClose: () => void,
  closeOnEscape: boolean,
): void {
  // The latest callback, so a key press always reaches what the screen passed last.
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const idRef = useRef<symbol | null>(null);

  useEffect(() => {
    if (!open) return undefined;
    const id = Symbol('dialog');
    idRef.current = id;
    pushDialog(id);
    return () => {
      removeDialog(id);
      idRef.current = null;
    };
  }, [open]);

  useEffect(() => {
    const id = idRef.current;
    if (!open || id === null) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const panel = panelRef.current;
    if (panel !== null && isTopDialog(id)) (focusableIn(panel)[0] ?? panel).focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isTopDialog(id) || panelRef.current === null) return;
      if (event.key === 'Escape' && closeOnEscape) {
        event.preventDefault();
        onCloseRef.current();
      } else if (event.key === 'Tab') {
        trapTab(event, panelRef.current);
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      // Closing (the stack entry is already gone) or re-running while on top gives focus back.
      if (idRef.current === null || isTopDialog(id)) previous?.focus();
    };
  }, [open, panelRef, closeOnEscape]);
}
