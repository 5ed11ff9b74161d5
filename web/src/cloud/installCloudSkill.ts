// Installs a cloud skill version into the library and into agent tools and projects, then reports
// the agent targets that received it.
import { installCloudSkillToLibrary } from '../host/cloudCommands';
import type { CloudSkillListing } from '../host/records/cloudRecords';
import type { CloudWorkspaceType, DeploymentOutcome } from '../host/records/libraryRecords';
import type { AgentInstance } from '../host/records/scanRecords';
import { downloadVersionFiles } from './downloadVersionFiles';
import { msg } from './messages';
import type { CloudSkillVersion } from './records';
import { registerDevice } from './registerDevice';
import { reportInstallations } from './reportInstallations';
import type { InstallationReportTarget } from './reportInstallations';

// `key` is the caller's own identity for its selection lists.
export type CloudInstallTarget =
  | { kind: 'agent'; key: string; agent: AgentInstance }
  | { kind: 'project'; key: string; projectRoot: string };

export interface CloudInstallTargetResult {
  target: CloudInstallTarget;
  success: boolean;
  error?: Error;
}

export interface CloudInstallRequest {
  ownerUserId: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  skillId: string;
  skillSlug: string;
  version: Pick<CloudSkillVersion, 'id' | 'contentHash' | 'manifest'>;
  targets: readonly CloudInstallTarget[];
  deviceName: string;
  confirmOverwrite?: boolean;
  listing: CloudSkillListing;
}

const kCollisionPrefix = 'install-collision:';

// Native failures arrive as plain texts; outcomes carry their error as an Error here.
export function isInstallCollision(error: unknown): boolean {
  if (typeof error === 'string') return error.startsWith(kCollisionPrefix);
  if (error instanceof Error) return error.message.startsWith(kCollisionPrefix);
  return false;
}

function errorOf(failure: unknown): Error {
  return failure instanceof Error ? failure : new Error(String(failure));
}

function identityOf(target: CloudInstallTarget): string {
  return target.kind === 'agent' ? target.agent.instanceId : target.projectRoot;
}

function outcomeKey(outcome: DeploymentOutcome): string | null {
  return outcome.targetKind === 'project' ? outcome.targetProjectRoot : outcome.targetInstanceId;
}

export async function installCloudSkill(request: CloudInstallRequest): Promise<CloudInstallTargetResult[]> {
  const files = await downloadVersionFiles(request.version.manifest);
  const deviceId = await registerDevice(request.deviceName);
  let deployments: DeploymentOutcome[];
  try {
    const result = await installCloudSkillToLibrary({
      ownerUserId: request.ownerUserId,
      directoryName: request.skillSlug,
      manifest: request.version.manifest,
      files,
      cloudSkillId: request.skillId,
      cloudVersionId: request.version.id,
      workspaceId: request.workspaceId,
      workspaceType: request.workspaceType,
      targetInstanceIds: request.targets.flatMap((t) => (t.kind === 'agent' ? [t.agent.instanceId] : [])),
      targetProjectRoots: request.targets.flatMap((t) => (t.kind === 'project' ? [t.projectRoot] : [])),
      confirmOverwrite: request.confirmOverwrite ?? false,
      listing: request.listing,
    });
    // A result without its outcome list leaves every target without a record.
    deployments = Array.isArray(result?.deployments) ? result.deployments : [];
  } catch (failure) {
    // A refused install fails every target with the command's text.
    const error = errorOf(failure);
    return request.targets.map((target) => ({ target, success: false, error }));
  }
  const byTarget = new Map<string, DeploymentOutcome>();
  for (const outcome of deployments) {
    const key = outcomeKey(outcome);
    if (key !== null) byTarget.set(key, outcome);
  }
  const reported: InstallationReportTarget[] = [];
  for (const target of request.targets) {
    const outcome = byTarget.get(identityOf(target));
    if (target.kind === 'agent' && outcome?.success === true) {
      reported.push({ instanceId: target.agent.instanceId, localPath: outcome.targetPath, agent: target.agent });
    }
  }
  if (reported.length > 0) {
    void reportInstallations(request.workspaceId, request.skillId, deviceId, request.version, reported);
  }
  return request.targets.map((target) => {
    const outcome = byTarget.get(identityOf(target));
    if (outcome === undefined) return { target, success: false, error: new Error(msg.installOutcomeMissing) };
    if (outcome.success) return { target, success: true };
    return { target, success: false, error: new Error(outcome.error ?? msg.deploymentFailed) };
  });
}
