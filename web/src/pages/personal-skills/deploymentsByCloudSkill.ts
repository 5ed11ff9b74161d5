// Where the local copies of cloud skills are installed: per cloud skill, the library skill
// attributed to it and its installed targets (one per tool or project, however many
// deployments reach it).
import type { DeploymentRecord, LibrarySkillListItem } from '../../host/records/libraryRecords';
import { agentDisplayName } from '../../skills/agentTools';
import type { InstallTarget } from '../../skills/InstallTargetChips';

export type InstalledTarget = InstallTarget;

export interface CloudSkillDeployments {
  librarySkillId: string;
  targets: InstalledTarget[];
}

function lastSegment(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const parts = trimmed.split(/[\\/]/);
  return parts[parts.length - 1] ?? trimmed;
}

function targetOf(deployment: DeploymentRecord): Omit<InstalledTarget, 'deploymentIds'> | null {
  if (deployment.scope === 'project' && deployment.projectRoot) {
    return { key: `project:${deployment.projectRoot}`, kind: 'project', name: lastSegment(deployment.projectRoot) };
  }
  if (deployment.scope === 'agent_global' && deployment.toolType) {
    return { key: `agent:${deployment.toolType}`, kind: 'agent', toolType: deployment.toolType, name: agentDisplayName(deployment.toolType) };
  }
  return null;
}

export function installedTargets(deployments: readonly DeploymentRecord[]): InstalledTarget[] {
  const byKey = new Map<string, InstalledTarget>();
  for (const deployment of deployments) {
    const target = targetOf(deployment);
    if (target === null) continue;
    const known = byKey.get(target.key);
    if (known !== undefined) known.deploymentIds.push(deployment.id);
    else byKey.set(target.key, { ...target, deploymentIds: [deployment.id] });
  }
  return [...byKey.values()];
}

// Of two library skills attributed to the same cloud skill, the later in the list wins.
export function deploymentsByCloudSkill(items: readonly LibrarySkillListItem[]): Map<string, CloudSkillDeployments> {
  const map = new Map<string, CloudSkillDeployments>();
  for (const item of items) {
    const cloudSkillId = item.attribution?.cloudSkillId;
    if (!cloudSkillId) continue;
    map.set(cloudSkillId, { librarySkillId: item.id, targets: installedTargets(item.deployments) });
  }
  return map;
}

export function deploymentCount(entry: CloudSkillDeployments): number {
  return entry.targets.reduce((sum, target) => sum + target.deploymentIds.length, 0);
}
