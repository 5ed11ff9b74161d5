// The background work a sync cycle starts without waiting for it: the identity index files of
// the library and the queued uninstall reports. Neither ever fails its caller.
import { refreshLibraryIdentityIndex } from '../../host/cloudCommands';
import { flushInstallationCleanup } from '../installationCleanup';

export function startBackgroundSync(ownerUserId: string): void {
  refreshLibraryIdentityIndex(ownerUserId).catch(() => undefined);
  void flushInstallationCleanup();
}
