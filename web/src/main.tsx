// Start of the interface: the overlay scrollbar first, then the language's texts, then the shell.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import 'virtual:misans.css';
import 'virtual:iconfont.css';
import './styles/index.css';
import { AppShell } from './app/AppShell';
import { loadDictionary } from './i18n/loadedDictionaries';
import { installOverlayScrollbar } from './kit/overlayScrollbar';
import { useSettingsStore } from './stores/useSettingsStore';

installOverlayScrollbar();

// The first screen speaks the chosen language from its first frame: its dictionary is in before
// anything renders. Should it fail to come, the shell fetches it again and switches when it can.
const root = document.getElementById('root');
if (root !== null) {
  // The first layout already knows the language: it picks the fallback fonts and the glyph shapes
  // of Han characters, and laid out under another language it would look each character up again.
  document.documentElement.lang = useSettingsStore.getState().locale;
  const render = () =>
    createRoot(root).render(
      <StrictMode>
        <AppShell />
      </StrictMode>,
    );
  loadDictionary(useSettingsStore.getState().locale).then(render, render);
}
