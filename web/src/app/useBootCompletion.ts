// Once the shell's first render is on screen: the start-up cover goes away and, inside the
// desktop host, the host is told to show the window two frames later. The text font's faces for
// Han characters, kana and symbols come in two frames after the window shows.
import { useEffect, useRef } from 'react';

import { mainWindowReady } from '../host/appCommands';
import { hasDesktopHost } from '../host/ipc';
import { registerLaterFontFaces } from '../styles/laterFontFaces';
import { afterTwoFrames } from './afterTwoFrames';

export const bootOverlayId = 'boot-overlay';

export function useBootCompletion(): void {
  const done = useRef(false);
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    document.getElementById(bootOverlayId)?.remove();
    const addLaterFontFaces = () =>
      afterTwoFrames(() => {
        registerLaterFontFaces().catch(() => undefined);
      });
    if (!hasDesktopHost()) {
      addLaterFontFaces();
      return;
    }
    afterTwoFrames(() => {
      mainWindowReady().then(addLaterFontFaces, addLaterFontFaces);
    });
  }, []);
}
