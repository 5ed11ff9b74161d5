// Opens a web page in the user's browser: through the desktop shell, else (a plain browser or a
// refusal) in a new browsing context without opener or referrer. Addresses come from the service
// too, so the page itself opens only the schemes the desktop shell opens.
import { hasDesktopHost } from '../host/ipc';
import { openExternalUrl as openWithShell } from '../host/operations/shellOperations';

const openableSchemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);

function isOpenable(url: string): boolean {
  try {
    return openableSchemes.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

export async function openExternalUrl(url: string): Promise<void> {
  if (hasDesktopHost()) {
    try {
      await openWithShell(url);
      return;
    } catch {
      // fall through to the page's own way
    }
  }
  if (isOpenable(url)) window.open(url, '_blank', 'noopener,noreferrer');
}
