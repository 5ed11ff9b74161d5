// Opens a web page in the user's browser: through the desktop shell, else (a plain browser or a
// refusal) in a new browsing context without opener or referrer.
import { hasDesktopHost } from '../host/ipc';
import { openExternalUrl as openWithShell } from '../host/operations/shellOperations';

export async function openExternalUrl(url: string): Promise<void> {
  if (hasDesktopHost()) {
    try {
      await openWithShell(url);
      return;
    } catch {
      // fall through to the page's own way
    }
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
