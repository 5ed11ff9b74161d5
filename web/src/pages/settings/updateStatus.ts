// What the update card says, and the state it is drawn from: the update machinery's state and
// the last check started on this page.
import type { TranslateFn } from '../../i18n/useI18n';

export type UpdateStatus = 'idle' | 'checking' | 'downloading' | 'installing';

export interface ReadyUpdate {
  version: string;
  releaseNotes: string;
}

export interface ReleaseCheck {
  latestVersion: string;
  hasUpdate: boolean;
  updaterManifestUrl: string | null;
}

// The part of the application's update machinery the settings page uses.
export interface UpdateControls {
  readyUpdate: ReadyUpdate | null;
  status: UpdateStatus;
  downloadingVersion: string | null;
  // Null when the machinery is busy with another check or download.
  checkForUpdate: (options: { manual: boolean }) => Promise<ReleaseCheck | null>;
  installReadyUpdate: (options: { preserveOnFailure: boolean }) => Promise<void>;
}

export function updateStatusLine(
  t: TranslateFn,
  state: Pick<UpdateControls, 'readyUpdate' | 'status' | 'downloadingVersion'>,
  lastCheck: ReleaseCheck | null,
  error: string | null,
): string {
  if (error !== null) return error;
  if (state.status === 'downloading') {
    return t('settings.downloadingUpdate', { version: state.downloadingVersion ?? '' });
  }
  if (state.readyUpdate !== null) return t('settings.updateReady', { version: state.readyUpdate.version });
  if (lastCheck !== null) {
    return lastCheck.hasUpdate
      ? t('settings.updateFound', { version: lastCheck.latestVersion })
      : t('settings.upToDate');
  }
  return t('settings.updateIdleHint');
}
