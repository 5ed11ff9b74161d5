// Removes skill folders and reports the removed installations to the cloud service. Reports are
// queued first, so one that does not arrive is retried by later flushes.
import { uninstallSkills } from '../host/scanCommands';
import type { InstallationPair } from './applyCloudUpdate';
import { enqueueCleanup, removeCleanup, sendUninstallReport } from './installationCleanup';
import { kBackgroundDeviceName, registerDevice } from './registerDevice';

export interface UninstallRequest {
  paths: readonly string[];
  customRoots?: readonly string[];
  workspaceId?: string | null;
  cloudSkillId?: string | null;
  installations?: readonly InstallationPair[];
}

async function reportUninstalls(workspaceId: string, skillId: string, installations: readonly InstallationPair[]): Promise<void> {
  const deviceId = await registerDevice(kBackgroundDeviceName);
  const records = installations.map((pair) => ({
    workspaceId,
    skillId,
    deviceId,
    instanceId: pair.instanceId,
    localPath: pair.localPath,
  }));
  for (const record of records) enqueueCleanup(record);
  for (const record of records) {
    // A failed report stays queued with its attempts unchanged.
    await sendUninstallReport(record).then(
      () => removeCleanup(record),
      () => undefined,
    );
  }
}

export async function uninstallWithReports(request: UninstallRequest): Promise<string[]> {
  const removed = await uninstallSkills({ paths: request.paths, customRoots: request.customRoots ?? [] });
  const { workspaceId, cloudSkillId, installations = [] } = request;
  if (workspaceId && cloudSkillId && installations.length > 0) {
    reportUninstalls(workspaceId, cloudSkillId, installations).catch(() => undefined);
  }
  return removed;
}
