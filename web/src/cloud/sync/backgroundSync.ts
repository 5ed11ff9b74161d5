// The background work a sync cycle starts without waiting for it: the identity index files of
// the library and the queued uninstall reports. Neither ever fails its caller, and the reports
// stop going out once their user is no longer the one signed in.
import { refreshLibraryIdentityIndex } from '../../host/cloudCommands';
import { flushInstallationCleanup } from '../installationCleanup';
import { useAuthStore } from '../useAuthStore';

export const isSignedInAs = (ownerUserId: string) => useAuthStore.getState().session?.user.id === ownerUserId;

export function startBackgroundSync(ownerUserId: string): void {
  refreshLibraryIdentityIndex(ownerUserId).catch(() => undefined);
  void flushInstallationCleanup(() => isSignedInAs(ownerUserId));
}
