// Desktop services: window readiness, folders, notifications and application updates.
import { bytesToNumbers } from './bytes';
import { hasDesktopHost, invokeCommand } from './ipc';
import type { DownloadedUpdate } from './records/cloudRecords';

export async function mainWindowReady(): Promise<void> {
  await invokeCommand('main_window_ready');
}

export async function openLocalPath(path: string): Promise<void> {
  await invokeCommand('open_local_path', { path });
}

// Best effort: a notification that cannot be shown is never a failure of its caller.
export async function notifyCriticalFailure(title: string, message: string): Promise<void> {
  if (!hasDesktopHost()) return;
  try {
    await invokeCommand('notify_critical_failure', { title, message });
  } catch {
    // swallowed on purpose
  }
}

export function fetchAppRelease(endpoint: string): Promise<unknown> {
  return invokeCommand('fetch_app_release', { endpoint });
}

export function downloadSignedAppUpdate(
  endpoint: string,
  expectedVersion: string,
): Promise<DownloadedUpdate> {
  return invokeCommand('download_signed_app_update', { endpoint, expectedVersion });
}

export function installSignedAppUpdate(endpoint: string, expectedVersion: string): Promise<unknown> {
  return invokeCommand('install_signed_app_update', { endpoint, expectedVersion });
}

export async function clearAppUpdateCache(): Promise<null> {
  return invokeCommand('clear_app_update_cache');
}

export async function saveExportedFile(path: string, bytes: Uint8Array): Promise<void> {
  await invokeCommand('save_exported_file', { path, bytes: bytesToNumbers(bytes) });
}
