// The actions on a space's cloud skills: sharing an install link, removing skills from the space,
// and afterwards unlinking (and, when asked, undeploying) the local copy of a removed skill.
import { useCallback, useRef, useState } from 'react';

import { createInstallLink, type InstallLinkResult } from '../../cloud/installLink';
import { deleteCloudSkill } from '../../cloud/skillEndpoints';
import { clearLibrarySkillAttribution } from '../../host/cloudCommands';
import { removeDeployment } from '../../host/deploymentCommands';
import type { CloudSkillRecord } from './cloudSkillRecords';
import { type CloudSkillDeployments, deploymentCount } from './deploymentsByCloudSkill';

export type ShareOutcome = { kind: 'unavailable' } | InstallLinkResult;

export function useCloudSkillShare(workspaceId: string | null, onOutcome: (outcome: ShareOutcome) => void) {
  const share = useCallback(
    async (record: CloudSkillRecord) => {
      if (!workspaceId || record.latestVersion === null) {
        onOutcome({ kind: 'unavailable' });
        return;
      }
      onOutcome(await createInstallLink(workspaceId, record.skill.id, record.latestVersion.id, record.skill.name));
    },
    [workspaceId, onOutcome],
  );
  return { share };
}

export type RemovalOutcome = { kind: 'success'; count: number } | { kind: 'error'; error: unknown };

export function useWorkspaceSkillRemoval(
  workspaceId: string | null,
  refresh: () => Promise<void>,
  onOutcome: (outcome: RemovalOutcome) => void,
) {
  const [pending, setPending] = useState<string[]>([]);
  const [removing, setRemoving] = useState(false);
  const busy = useRef(false);
  const open = useCallback((skillId: string) => setPending([skillId]), []);
  const close = useCallback(() => {
    if (!busy.current) setPending([]);
  }, []);
  const remove = useCallback(async (): Promise<boolean> => {
    if (pending.length === 0 || busy.current || !workspaceId) return false;
    busy.current = true;
    setRemoving(true);
    try {
      await Promise.all(pending.map((id) => deleteCloudSkill(workspaceId, id)));
      setPending([]);
      void refresh();
      onOutcome({ kind: 'success', count: pending.length });
      return true;
    } catch (error) {
      onOutcome({ kind: 'error', error });
      return false;
    } finally {
      busy.current = false;
      setRemoving(false);
    }
  }, [pending, workspaceId, refresh, onOutcome]);
  return { pending, removing, open, close, remove };
}

export interface PendingCleanup {
  cloudSkillId: string;
  name: string;
  librarySkillId: string;
  deploymentCount: number;
}

export type CleanupOutcome = { kind: 'success'; name: string } | { kind: 'error'; error: unknown };

export function useDeploymentCleanup(
  ownerUserId: string | null,
  deployments: ReadonlyMap<string, CloudSkillDeployments>,
  onOutcome: (outcome: CleanupOutcome) => void,
  onCleaned: () => void,
) {
  const [pending, setPending] = useState<PendingCleanup | null>(null);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  // True when the local copy has installations to ask about.
  const requestAfterRemoval = useCallback(
    (cloudSkillId: string, name: string): boolean => {
      const entry = deployments.get(cloudSkillId);
      if (entry === undefined || entry.targets.length === 0) return false;
      setPending({ cloudSkillId, name, librarySkillId: entry.librarySkillId, deploymentCount: deploymentCount(entry) });
      return true;
    },
    [deployments],
  );

  // Whichever way the question is left, the local skill is unlinked from the removed cloud skill;
  // its installations go only when the user asked for it.
  const resolve = useCallback(
    async (removeDeployments: boolean) => {
      if (pending === null || ownerUserId === null || running.current) return;
      running.current = true;
      setBusy(true);
      try {
        if (removeDeployments) {
          const entry = deployments.get(pending.cloudSkillId);
          for (const id of entry?.targets.flatMap((target) => target.deploymentIds) ?? []) {
            await removeDeployment({ librarySkillId: pending.librarySkillId, deploymentId: id });
          }
        }
        await clearLibrarySkillAttribution({ ownerUserId, librarySkillId: pending.librarySkillId });
        setPending(null);
        onOutcome({ kind: 'success', name: pending.name });
        onCleaned();
      } catch (error) {
        onOutcome({ kind: 'error', error });
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [pending, ownerUserId, deployments, onOutcome, onCleaned],
  );
  return { pending, busy, requestAfterRemoval, resolve };
}
