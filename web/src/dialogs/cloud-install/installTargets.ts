// Where a cloud skill can be installed on this computer: the detected agent tools with a skill
// folder, as install targets and as the options of the target dialog.
import type { CloudInstallTarget } from '../../cloud/installCloudSkill';
import type { DeploymentRecord } from '../../host/records/libraryRecords';
import type { AgentInstance } from '../../host/records/scanRecords';
import { agentDisplayName } from '../../skills/agentTools';
import type { AgentTargetOption } from '../device/AgentTargetDialog';

export type AgentInstallTarget = Extract<CloudInstallTarget, { kind: 'agent' }> & { root: string };

const folderKeySeparator = '\u0000';

// One target per agent instance with its first skill folder, or, with `perFolder`, one per
// (instance, folder) pair; sorted by the tool's display name as Chinese readers sort it.
export function agentInstallTargets(agents: readonly AgentInstance[], perFolder = false): AgentInstallTarget[] {
  const collator = new Intl.Collator('zh-CN');
  const sorted = agents
    .filter((agent) => agent.skillDirs.length > 0)
    .sort((a, b) => collator.compare(agentDisplayName(a.toolType), agentDisplayName(b.toolType)));
  return sorted.flatMap((agent) => {
    const folders = perFolder ? agent.skillDirs : agent.skillDirs.slice(0, 1);
    return folders.map((root) => ({
      kind: 'agent' as const,
      key: perFolder ? `${agent.instanceId}${folderKeySeparator}${root}` : agent.instanceId,
      agent,
      root,
    }));
  });
}

// The keys of the targets the library item already deploys to (by agent instance).
export function installedTargetKeys(targets: readonly AgentInstallTarget[], deployments: readonly DeploymentRecord[]): Set<string> {
  const instances = new Set(deployments.flatMap((d) => (d.agentInstanceId ? [d.agentInstanceId] : [])));
  return new Set(targets.filter((target) => instances.has(target.agent.instanceId)).map((target) => target.key));
}

// The chosen targets that are not installed yet, one per agent instance: the native install
// deploys to an instance, whichever of its folders was picked.
export function targetsToInstall(
  targets: readonly AgentInstallTarget[],
  selected: ReadonlySet<string>,
  installed: ReadonlySet<string>,
): AgentInstallTarget[] {
  const seen = new Set<string>();
  return targets.filter((target) => {
    if (!selected.has(target.key) || installed.has(target.key) || seen.has(target.agent.instanceId)) return false;
    seen.add(target.agent.instanceId);
    return true;
  });
}

export function installTargetOptions(
  targets: readonly AgentInstallTarget[],
  installed: ReadonlySet<string>,
  installedReason: string,
  showFolder: boolean,
): AgentTargetOption[] {
  return targets.map((target) => {
    const done = installed.has(target.key);
    return {
      key: target.key,
      kind: 'agent',
      agent: target.agent,
      sublabel: showFolder ? target.root : undefined,
      disabled: done,
      disabledReason: done ? installedReason : undefined,
    };
  });
}
