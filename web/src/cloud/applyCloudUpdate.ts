// Updates one library skill to a cloud version, then reports the skill's agent installations in
// the background.
import { updateManagedCloudSkill } from '../host/cloudCommands';
import { downloadVersionFiles } from './downloadVersionFiles';
import { msg } from './messages';
import type { CloudSkillVersion } from './records';
import { kBackgroundDeviceName, registerDevice } from './registerDevice';
import { reportInstallations } from './reportInstallations';

export interface InstallationPair {
  instanceId: string;
  localPath: string;
}

export interface CloudUpdateRequest {
  ownerUserId: string;
  librarySkillId?: string | null;
  cloudSkillId?: string | null;
  workspaceId?: string | null;
  version: Pick<CloudSkillVersion, 'id' | 'contentHash' | 'manifest'>;
  force: boolean;
  installations: readonly InstallationPair[];
}

// The installations of a library skill: its agent deployments that name an agent instance.
export function installationsOf(
  deployments: ReadonlyArray<{ scope: string; agentInstanceId: string | null; targetPath: string }>,
): InstallationPair[] {
  return deployments.flatMap((d) =>
    d.scope === 'agent_global' && d.agentInstanceId !== null ? [{ instanceId: d.agentInstanceId, localPath: d.targetPath }] : [],
  );
}

async function reportInBackground(request: CloudUpdateRequest, workspaceId: string, cloudSkillId: string): Promise<void> {
  const deviceId = await registerDevice(kBackgroundDeviceName);
  await reportInstallations(workspaceId, cloudSkillId, deviceId, request.version, request.installations);
}

export async function applyCloudUpdate(request: CloudUpdateRequest): Promise<void> {
  const files = await downloadVersionFiles(request.version.manifest);
  const librarySkillId = request.librarySkillId;
  if (librarySkillId === undefined || librarySkillId === null || librarySkillId === '') throw new Error(msg.updateNeedsLibrary);
  await updateManagedCloudSkill({
    ownerUserId: request.ownerUserId,
    librarySkillId,
    manifest: request.version.manifest,
    files,
    cloudVersionId: request.version.id,
    force: request.force,
  });
  const { workspaceId, cloudSkillId } = request;
  if (workspaceId && cloudSkillId && request.installations.length > 0) {
    reportInBackground(request, workspaceId, cloudSkillId).catch(() => undefined);
  }
}
