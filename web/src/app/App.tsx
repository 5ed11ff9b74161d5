import { useEffect } from 'react';

import { hasDesktopHost, invoke } from '../host/ipc';
import { afterTwoFrames } from './afterTwoFrames';

export function App() {
  useEffect(() => {
    if (!hasDesktopHost()) return;
    afterTwoFrames(() => {
      invoke('main_window_ready').catch(() => undefined);
    });
  }, []);
  return (
    <main id="app-root">
      <h1>Velmor</h1>
    </main>
  );
}
