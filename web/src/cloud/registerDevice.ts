// Registers this installation with the cloud service under the device id kept in local storage.
// The service answers 404 for an id it does not accept; the device then takes a new id once,
// keeping what it stored under the old one.
import { getDeviceId } from '../stores/deviceId';
import { renewDeviceId } from '../stores/renewDeviceId';
import { ApiError } from './apiError';
import { clientVersion } from './clientVersion';
import { postDeviceRegistration } from './deviceEndpoints';

// The name given to reports sent in the background after updates and uninstalls.
export const kBackgroundDeviceName = 'Velmor desktop';

// The platform text of the webview's navigator, "unknown" when it reports none.
export function deviceOs(): string {
  const platform = typeof navigator === 'undefined' ? '' : (navigator.platform ?? '');
  return platform === '' ? 'unknown' : platform;
}

function register(deviceId: string, name: string): Promise<void> {
  return postDeviceRegistration({ deviceId, name, os: deviceOs(), clientVersion });
}

// Resolves to the device id under which the registration succeeded.
export async function registerDevice(name: string): Promise<string> {
  const deviceId = getDeviceId();
  try {
    await register(deviceId, name);
    return deviceId;
  } catch (failure) {
    if (!(failure instanceof ApiError) || failure.status !== 404) throw failure;
  }
  const renewed = renewDeviceId();
  await register(renewed, name);
  return renewed;
}
