// Devices, agent tool reports and installation reports.
import { copyInstallation } from './copyRecords';
import { jsonInit, requestCopied, requestIgnored } from './endpointRequest';
import type { AgentToolReport, CloudInstallation, DeviceRegistration, InstallationPlace } from './records';

// 404 when the service does not accept the device id.
export function postDeviceRegistration(registration: DeviceRegistration): Promise<void> {
  const { deviceId, name, os, clientVersion } = registration;
  return requestIgnored('/v1/devices/register', jsonInit('POST', { deviceId, name, os, clientVersion }));
}

export function reportAgentTool(deviceId: string, report: AgentToolReport): Promise<void> {
  const { instanceId, toolType, version, adapter, configDir, skillDirs } = report;
  const body = { instanceId, toolType, version, adapter, configDir, skillDirs };
  return requestIgnored(`/v1/devices/${deviceId}/agent-tools`, jsonInit('POST', body));
}

export function createInstallation(workspaceId: string, skillId: string, place: InstallationPlace): Promise<CloudInstallation> {
  const body = { deviceId: place.deviceId, instanceId: place.instanceId, localPath: place.localPath };
  return requestCopied(`/v1/workspaces/${workspaceId}/skills/${skillId}/installations`, jsonInit('POST', body), {}, copyInstallation);
}

export function ackInstallation(installationId: string, versionId: string, contentHash: string): Promise<void> {
  return requestIgnored(`/v1/installations/${installationId}/ack`, jsonInit('POST', { versionId, contentHash }));
}

export function failInstallation(installationId: string, errorCode: string): Promise<void> {
  return requestIgnored(`/v1/installations/${installationId}/fail`, jsonInit('POST', { errorCode }));
}

export function reportUninstall(workspaceId: string, skillId: string, place: InstallationPlace): Promise<void> {
  const body = { deviceId: place.deviceId, instanceId: place.instanceId, localPath: place.localPath };
  return requestIgnored(`/v1/workspaces/${workspaceId}/skills/${skillId}/installations/uninstall`, jsonInit('POST', body));
}
