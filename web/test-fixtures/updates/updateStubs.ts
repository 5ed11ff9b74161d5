// Stand-ins of the native update commands and of the build's update settings, for tests that
// replace those modules:
//   vi.mock('.../host/appCommands', () => import('.../updateStubs'));
//   vi.mock('.../app/updates/updateSettings', () => import('.../updateStubs'));
import { vi } from 'vitest';

export const fetchAppRelease = vi.fn();
export const downloadSignedAppUpdate = vi.fn();
export const installSignedAppUpdate = vi.fn();
export const clearAppUpdateCache = vi.fn();
export const notifyCriticalFailure = vi.fn();

export const releaseSource = { url: 'https://download.velmor.app/release.json' };
export const releaseSourceUrl = () => releaseSource.url;
export const trustedUpdateHosts = () => ['download.velmor.app'];

// Every stub back to a program that succeeds without answers, with a release source.
export function resetUpdateStubs(): void {
  releaseSource.url = 'https://download.velmor.app/release.json';
  for (const stub of [fetchAppRelease, downloadSignedAppUpdate, installSignedAppUpdate, notifyCriticalFailure]) stub.mockReset();
  clearAppUpdateCache.mockReset().mockResolvedValue(null);
}
