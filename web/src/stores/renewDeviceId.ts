// A new identity for this installation (the cloud service no longer knows the old one), taking
// along what this device keeps under its identity, so its project folders survive the change.
import { getDeviceId, resetDeviceId } from './deviceId';
import { moveDeviceScanSources } from './deviceScanSources';

export function renewDeviceId(): string {
  const previous = getDeviceId();
  resetDeviceId();
  const renewed = getDeviceId();
  moveDeviceScanSources(previous, renewed);
  return renewed;
}
