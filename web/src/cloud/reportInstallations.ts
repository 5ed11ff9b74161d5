// Installation reports for the agent targets a cloud skill version was installed into: the agent
// tool (when known), the installation, and its acknowledgement, or its failure once an
// installation exists. Reports never fail the operation that caused them.
import type { AgentInstance } from '../host/records/scanRecords';
import { agentToolReport } from './agentToolReport';
import { ackInstallation, createInstallation, failInstallation, reportAgentTool } from './deviceEndpoints';
import type { CloudSkillVersion } from './records';

export const kClientAckFailed = 'CLIENT_ACK_FAILED';

export interface InstallationReportTarget {
  instanceId: string;
  localPath: string;
  agent?: AgentInstance;
}

async function reportOne(
  workspaceId: string,
  skillId: string,
  deviceId: string,
  version: Pick<CloudSkillVersion, 'id' | 'contentHash'>,
  target: InstallationReportTarget,
): Promise<void> {
  let installationId: string | null = null;
  try {
    if (target.agent !== undefined) await reportAgentTool(deviceId, agentToolReport(target.agent));
    const installation = await createInstallation(workspaceId, skillId, {
      deviceId,
      instanceId: target.instanceId,
      localPath: target.localPath,
    });
    // An answer without an id names no installation to acknowledge or fail.
    if (typeof installation.id !== 'string' || installation.id === '') return;
    installationId = installation.id;
    await ackInstallation(installationId, version.id, version.contentHash);
  } catch {
    if (installationId !== null) await failInstallation(installationId, kClientAckFailed).catch(() => undefined);
  }
}

export async function reportInstallations(
  workspaceId: string,
  skillId: string,
  deviceId: string,
  version: Pick<CloudSkillVersion, 'id' | 'contentHash'>,
  targets: readonly InstallationReportTarget[],
): Promise<void> {
  for (const target of targets) {
    await reportOne(workspaceId, skillId, deviceId, version, target).catch(() => undefined);
  }
}
