// The window's layout: title bar and page area, in the chosen theme and language, with the
// start-up work of the shell, the cloud sync around it and the update notice in it.
import { useEffect, useMemo, useRef, useState } from 'react';

import { CloudSyncProvider } from '../cloud/sync/CloudSyncProvider';
import { useRefreshTokenRestore } from '../cloud/useRefreshTokenRestore';
import { useI18n } from '../i18n/useI18n';
import { migrateLegacyScanSources } from '../stores/deviceScanSources';
import { useNavigationStore } from '../stores/useNavigationStore';
import { quietScan } from '../pages/device-skills/useScan';
import { useSettingsStore } from '../stores/useSettingsStore';
import { PageRouter } from './PageRouter';
import { WindowTitlebar } from './WindowTitlebar';
import { AppUpdateNotice } from './updates/AppUpdateNotice';
import { Sidebar } from './sidebar/Sidebar';
import { detectPlatform } from './platform';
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
  // Open while the sign-in dialog should show; the sidebar and the settings page ask for it.
  const [, setSignInOpen] = useState(false);

  useRefreshTokenRestore();
  useScanSourceMigration();
  useScanWatcher(quietScan);
  useThemeClass(themeClass);
  useDocumentLanguage(i18n);
  useEffect(() => {
    contentRef.current?.scrollTo?.({ top: 0 });
  }, [route]);
  useBootCompletion();

  return (
    <CloudSyncProvider>
      <div className={`layout layout--${platform} ${themeClass}`}>
        <Sidebar platform={platform} onRequestAuthentication={() => setSignInOpen(true)} />
        <main className="main">
          <WindowTitlebar platform={platform} />
          <div className="main__surface">
            <div className="main__content" ref={contentRef}>
              <PageRouter />
            </div>
          </div>
        </main>
        <AppUpdateNotice />
      </div>
    </CloudSyncProvider>
  );
}
