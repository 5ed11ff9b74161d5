// Start of the interface: the overlay scrollbar first, then the shell.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import 'virtual:misans.css';
import 'virtual:iconfont.css';
import './styles/index.css';
import { AppShell } from './app/AppShell';
import { installOverlayScrollbar } from './kit/overlayScrollbar';

installOverlayScrollbar();

const root = document.getElementById('root');
if (root !== null) {
  createRoot(root).render(
    <StrictMode>
      <AppShell />
    </StrictMode>,
  );
}
