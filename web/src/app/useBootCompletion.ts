// Once the shell's first render is on screen: the start-up cover goes away and, inside the
// desktop host, the host is told to show the window two frames later.
import { useEffect, useRef } from 'react';

import { mainWindowReady } from '../host/appCommands';
import { hasDesktopHost } from '../host/ipc';
import { afterTwoFrames } from './afterTwoFrames';

export const bootOverlayId = 'boot-overlay';

export function useBootCompletion(): void {
  const done = useRef(false);
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    document.getElementById(bootOverlayId)?.remove();
    if (!hasDesktopHost()) return;
    afterTwoFrames(() => {
      mainWindowReady().catch(() => undefined);
    });
  }, []);
}
