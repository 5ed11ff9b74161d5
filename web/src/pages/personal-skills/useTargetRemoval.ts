// Removing one installed target of a space's cloud skill (all the library skill's deployments
// that reach it), then a silent rescan. The removing key is the skill id, ":" and the target key.
import { useCallback, useRef, useState } from 'react';

import { removeDeployment } from '../../host/deploymentCommands';
import type { InstallTarget } from '../../skills/InstallTargetChips';
import type { CloudSkillDeployments } from './deploymentsByCloudSkill';

export type TargetRemovalOutcome = { kind: 'success'; name: string } | { kind: 'error'; error: unknown };

export function useTargetRemoval(
  deployments: ReadonlyMap<string, CloudSkillDeployments>,
  rescan: () => Promise<unknown>,
  onOutcome: (outcome: TargetRemovalOutcome) => void,
) {
  const [removingKey, setRemovingKey] = useState<string | null>(null);
  const running = useRef(false);
  const remove = useCallback(
    async (cloudSkillId: string, target: InstallTarget) => {
      const entry = deployments.get(cloudSkillId);
      if (entry === undefined || running.current) return;
      running.current = true;
      setRemovingKey(`${cloudSkillId}:${target.key}`);
      try {
        const ids = entry.targets.find((known) => known.key === target.key)?.deploymentIds ?? target.deploymentIds;
        for (const deploymentId of ids) await removeDeployment({ librarySkillId: entry.librarySkillId, deploymentId });
        await rescan().catch(() => undefined);
        onOutcome({ kind: 'success', name: target.name });
      } catch (error) {
        onOutcome({ kind: 'error', error });
      } finally {
        running.current = false;
        setRemovingKey(null);
      }
    },
    [deployments, rescan, onOutcome],
  );
  return { removingKey, remove };
}

// The part of the page-wide removing key that belongs to one card.
export function removingKeyOf(removingKey: string | null, cloudSkillId: string): string | null {
  const prefix = `${cloudSkillId}:`;
  return removingKey !== null && removingKey.startsWith(prefix) ? removingKey.slice(prefix.length) : null;
}
