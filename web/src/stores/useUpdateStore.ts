// The application update machinery of the interface (not persisted): the downloaded update it
// offers and what it is doing. One check or download at a time, shared by the schedule and the
// settings page; one install at a time.
import { create } from 'zustand';

import { checkAppRelease } from '../app/updates/releaseCheck';
import type { AppReleaseCheck } from '../app/updates/releaseCheck';
import { compareAppVersions } from '../app/updates/appVersion';
import { clearPendingUpdate, readPendingUpdate, writePendingUpdate } from '../app/updates/pendingUpdate';
import type { PendingAppUpdate } from '../app/updates/pendingUpdate';
import { mayRetryInstall, recordSuccessfulCheck } from '../app/updates/updateSchedule';
import {
  clearAppUpdateCache,
  downloadSignedAppUpdate,
  installSignedAppUpdate,
  notifyCriticalFailure,
} from '../host/appCommands';
import { getAppVersion } from '../host/operations/appOperations';
import { translate } from '../i18n/translate';
import { useSettingsStore } from './useSettingsStore';

export type UpdateStatus = 'idle' | 'checking' | 'downloading' | 'installing';

export interface UpdateState {
  readyUpdate: PendingAppUpdate | null;
  status: UpdateStatus;
  downloadingVersion: string | null;
  restored: boolean;
  dismissedVersion: string | null;
  restorePendingUpdate: () => Promise<void>;
  // Null when a check, download or install is already running.
  checkForUpdate: (options?: { manual?: boolean }) => Promise<AppReleaseCheck | null>;
  installReadyUpdate: (options?: { preserveOnFailure?: boolean }) => Promise<void>;
  dismissReadyUpdate: () => void;
}

function forgetDownloadedUpdate(): void {
  clearPendingUpdate();
  clearAppUpdateCache().catch(() => undefined);
}

async function announceManualRelease(version: string): Promise<void> {
  const locale = useSettingsStore.getState().locale;
  await notifyCriticalFailure(
    translate(locale, 'updates.availableTitle', { version }),
    translate(locale, 'updates.availableBody'),
  );
}

export const useUpdateStore = create<UpdateState>()((set, get) => {
  let installing = false;

  // Everything after the status gate; the caller resets the status when this fails.
  async function runCheck(manual: boolean): Promise<AppReleaseCheck> {
    const check = await checkAppRelease(await getAppVersion());
    recordSuccessfulCheck(Date.now());
    if (!check.hasUpdate) {
      if (readPendingUpdate() !== null) forgetDownloadedUpdate();
      set({ readyUpdate: null, status: 'idle' });
      return check;
    }
    if (!manual && get().dismissedVersion === check.latestVersion) {
      set({ status: 'idle' });
      return check;
    }
    const pending = readPendingUpdate();
    if (pending !== null && pending.version === check.latestVersion) {
      set({ readyUpdate: pending, status: 'idle' });
      return check;
    }
    if (check.updaterManifestUrl === null) {
      set({ status: 'idle' });
      if (!manual) await announceManualRelease(check.latestVersion);
      return check;
    }
    set({ status: 'downloading', downloadingVersion: check.latestVersion });
    const downloaded = await downloadSignedAppUpdate(check.updaterManifestUrl, check.latestVersion);
    const record: PendingAppUpdate = {
      version: check.latestVersion,
      releaseNotes: check.releaseNotes,
      manifestUrl: check.updaterManifestUrl,
      filePath: downloaded.filePath,
      downloadedAt: Date.now(),
      attemptCount: 0,
      lastAttemptAt: null,
    };
    writePendingUpdate(record);
    set({ readyUpdate: record, status: 'idle', downloadingVersion: null });
    return check;
  }

  return {
    readyUpdate: null,
    status: 'idle',
    downloadingVersion: null,
    restored: false,
    dismissedVersion: null,

    restorePendingUpdate: async () => {
      if (get().restored) return;
      set({ restored: true });
      const pending = readPendingUpdate();
      if (pending === null) return;
      let running: string;
      try {
        running = await getAppVersion();
      } catch {
        return;
      }
      if (compareAppVersions(pending.version, running) <= 0) {
        forgetDownloadedUpdate();
        return;
      }
      set({ readyUpdate: pending });
      const { autoCheckUpdate, autoInstallUpdate } = useSettingsStore.getState();
      if (autoCheckUpdate && autoInstallUpdate && mayRetryInstall(pending.attemptCount, pending.lastAttemptAt, Date.now())) {
        await get()
          .installReadyUpdate({ preserveOnFailure: true })
          .catch(() => undefined);
      }
    },

    checkForUpdate: async (options = {}) => {
      if (get().status !== 'idle') return null;
      set({ status: 'checking' });
      try {
        return await runCheck(options.manual === true);
      } catch (failure) {
        set({ status: 'idle', downloadingVersion: null });
        throw failure;
      }
    },

    installReadyUpdate: async (options = {}) => {
      const ready = get().readyUpdate;
      // A second request while the first one runs would hand the same package over twice.
      if (ready === null || installing) return;
      installing = true;
      const counted: PendingAppUpdate = { ...ready, attemptCount: ready.attemptCount + 1, lastAttemptAt: Date.now() };
      writePendingUpdate(counted);
      set({ status: 'installing', readyUpdate: counted });
      try {
        await installSignedAppUpdate(counted.manifestUrl, counted.version);
        set({ status: 'idle' });
      } catch (failure) {
        if (options.preserveOnFailure === true) {
          set({ status: 'idle' });
        } else {
          forgetDownloadedUpdate();
          set({ readyUpdate: null, status: 'idle' });
        }
        throw failure;
      } finally {
        installing = false;
      }
    },

    dismissReadyUpdate: () => set({ dismissedVersion: get().readyUpdate?.version ?? null, readyUpdate: null }),
  };
});

// What the update notice and the settings page use of the store.
export function selectUpdateControls(state: UpdateState) {
  return {
    readyUpdate: state.readyUpdate,
    status: state.status,
    downloadingVersion: state.downloadingVersion,
    checkForUpdate: state.checkForUpdate,
    installReadyUpdate: state.installReadyUpdate,
    dismissReadyUpdate: state.dismissReadyUpdate,
  };
}
