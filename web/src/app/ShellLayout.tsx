// The window's layout: title bar and page area, in the chosen theme and language, with the
// start-up work of the shell, the cloud sync around it and the update notice in it.
import { useEffect, useMemo, useRef } from 'react';

import { CloudSyncProvider } from '../cloud/sync/CloudSyncProvider';
import { useAuthStore } from '../cloud/useAuthStore';
import { useRefreshTokenRestore } from '../cloud/useRefreshTokenRestore';
import { useWorkspacePolling, useWorkspaces } from '../cloud/useWorkspaces';
import { AuthDialog } from '../dialogs/auth/AuthDialog';
import { useI18n } from '../i18n/useI18n';
import { migrateLegacyScanSources } from '../stores/deviceScanSources';
import { useNavigationStore } from '../stores/useNavigationStore';
import { quietScan } from '../skills/scan/useScan';
import { useSettingsStore } from '../stores/useSettingsStore';
import { PageRouter } from './PageRouter';
import { WindowTitlebar } from './WindowTitlebar';
import { AppUpdateNotice } from './updates/AppUpdateNotice';
import { Sidebar } from './sidebar/Sidebar';
import { detectPlatform } from './platform';
import { closeSignIn, requestSignIn, useSignInRequest } from './signInRequest';
import { useBootCompletion } from './useBootCompletion';
import { useDocumentLanguage } from './useDocumentLanguage';
import { useResolvedTheme } from './useResolvedTheme';
import { useScanWatcher } from './useScanWatcher';
import { useThemeClass } from './useThemeClass';

// Earlier versions kept project folders inside the settings; move them once per start.
function useScanSourceMigration(): void {
  const done = useRef(false);
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    migrateLegacyScanSources();
    useSettingsStore.getState().syncScanSources();
  }, []);
}

export function ShellLayout() {
  const theme = useSettingsStore((state) => state.theme);
  const route = useNavigationStore((state) => state.route);
  const i18n = useI18n();
  const platform = useMemo(detectPlatform, []);
  const themeClass = `velmor-${useResolvedTheme(theme)}`;
  const contentRef = useRef<HTMLDivElement>(null);
  const signInOpen = useSignInRequest((state) => state.open);
  const userId = useAuthStore((state) => state.session?.user.id ?? null);

  useRefreshTokenRestore();
  useWorkspaces(userId);
  useWorkspacePolling(userId);
  useScanSourceMigration();
  useScanWatcher(quietScan);
  useThemeClass(themeClass);
  useDocumentLanguage(i18n);
  // A new page starts at the top. The first one already does: asking anyway would force a layout
  // of the whole window in the middle of start-up, before the window is even shown.
  const scrolledFor = useRef(route);
  useEffect(() => {
    if (scrolledFor.current === route) return;
    scrolledFor.current = route;
    contentRef.current?.scrollTo?.({ top: 0 });
  }, [route]);
  useBootCompletion();

  return (
    <CloudSyncProvider>
      <div className={`layout layout--${platform} ${themeClass}`}>
        <Sidebar platform={platform} onRequestAuthentication={requestSignIn} />
        <main className="main">
          <WindowTitlebar platform={platform} />
          <div className="main__surface">
            <div className="main__content" ref={contentRef}>
              <PageRouter />
            </div>
          </div>
        </main>
        <AppUpdateNotice />
        <AuthDialog open={signInOpen} onClose={closeSignIn} />
      </div>
    </CloudSyncProvider>
  );
}
