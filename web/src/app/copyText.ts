// Puts a text on the clipboard: through the desktop host inside it, else through the browser.
import { hasDesktopHost } from '../host/ipc';
import { writeClipboardText } from '../host/operations/clipboardOperations';

export class ClipboardWriteError extends Error {
  constructor(cause?: unknown) {
    super('clipboard-write-failed', cause === undefined ? undefined : { cause });
    this.name = 'ClipboardWriteError';
  }
}

// The copy-command fallback: an invisible, read-only text area holding the text is selected and
// copied; focus goes back to where it was.
function copyWithCommand(text: string): boolean {
  if (typeof document.execCommand !== 'function') return false;
  const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const area = document.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.setAttribute('aria-hidden', 'true');
  Object.assign(area.style, {
    position: 'fixed',
    left: '-9999px',
    top: '0',
    opacity: '0',
    pointerEvents: 'none',
  });
  document.body.appendChild(area);
  try {
    area.focus({ preventScroll: true });
    area.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
    focused?.focus({ preventScroll: true });
  }
}

export async function copyText(text: string): Promise<void> {
  if (hasDesktopHost()) {
    try {
      await writeClipboardText(text);
      return;
    } catch (failure) {
      throw new ClipboardWriteError(failure);
    }
  }
  let remembered: unknown;
  const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined;
  if (clipboard?.writeText !== undefined) {
    try {
      await clipboard.writeText(text);
      return;
    } catch (failure) {
      remembered = failure;
    }
  }
  if (!copyWithCommand(text)) throw new ClipboardWriteError(remembered);
}
