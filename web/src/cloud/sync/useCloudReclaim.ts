// The reclaim driver: reconciles the library with the cloud skills of the user's spaces whenever
// they change or a sync cycle asks, links what matches a cloud version by itself, and leaves the
// rest to the user as candidates of the reclaim dialog.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { confirmLibraryCloudClaims } from '../../host/cloudCommands';
import type { ClaimConflict } from '../../host/records/cloudRecords';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import type { CloudSkill, CloudSkillVersion } from '../records';
import { createGeneration } from './generation';
import { dismissalKey, latestClaimDecision, reclaimRunKey, reclaimWorkspaces, reconcileAndLink } from './reclaim';
import type { ReclaimSpace, Reconciliation } from './reclaim';

export interface ReclaimCounts {
  cloudMissing: number;
  conflicts: number;
  errors: number;
}

const noCounts: ReclaimCounts = { cloudMissing: 0, conflicts: 0, errors: 0 };

export interface CloudReclaim {
  candidates: ClaimConflict[];
  cloudMissingCount: number;
  conflictCount: number;
  errorCount: number;
  workspaceLabels: ReadonlyMap<string, string>;
  busy: boolean;
  confirmSelected: (selected: ReadonlySet<string>) => Promise<void>;
  dismiss: () => void;
  syncNow: () => void;
}

export type ReclaimWorkspace = ReclaimSpace & { name?: unknown };

export function useCloudReclaim(
  ownerUserId: string | null,
  workspaces: readonly ReclaimWorkspace[],
  cloudSkills: readonly CloudSkill[],
  latestVersionsByCloudSkillId: ReadonlyMap<string, CloudSkillVersion>,
  reconciliationReady: boolean,
  onRecovered: () => void,
): CloudReclaim {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [candidates, setCandidates] = useState<ClaimConflict[]>([]);
  const [counts, setCounts] = useState<ReclaimCounts>(noCounts);
  const [busy, setBusy] = useState(false);
  const [trigger, setTrigger] = useState(0);
  const [reconciliations] = useState(createGeneration);
  const [confirmations] = useState(createGeneration);
  const user = useRef(ownerUserId);
  user.current = ownerUserId;
  const candidatesRef = useRef(candidates);
  candidatesRef.current = candidates;
  const candidatesUser = useRef<string | null>(null);
  const dismissed = useRef(new Set<string>());
  const lastSummary = useRef<string | null>(null);
  const lastRunKey = useRef<string | null>(null);
  const busyRef = useRef(false);
  const latest = useRef({ t, showToast, onRecovered });
  latest.current = { t, showToast, onRecovered };

  const runKey = reclaimRunKey(ownerUserId, workspaces, cloudSkills);

  useEffect(() => {
    reconciliations.invalidate();
    confirmations.invalidate();
    lastRunKey.current = null;
    candidatesUser.current = null;
    dismissed.current = new Set();
    lastSummary.current = null;
    busyRef.current = false;
    setCandidates([]);
    setCounts(noCounts);
    setBusy(false);
  }, [ownerUserId, reconciliations, confirmations]);

  useEffect(() => () => reconciliations.invalidate(), [reconciliations]);

  // Shows the pair of conflict and error counts once, until it changes or falls to zero.
  const summarize = (next: ReclaimCounts) => {
    if (next.conflicts === 0 && next.errors === 0) {
      lastSummary.current = null;
      return;
    }
    const summary = `${next.conflicts}:${next.errors}`;
    if (summary === lastSummary.current) return;
    lastSummary.current = summary;
    const { t: tr, showToast: toast } = latest.current;
    toast(tr('deviceSkills.cloudReclaimSummary', { conflicts: next.conflicts, errors: next.errors }), 'warning');
  };

  const settle = (owner: string, { result, remaining, claimed }: Reconciliation) => {
    const next = { cloudMissing: result.cloudMissing.length, conflicts: result.conflicts.length, errors: result.errors.length };
    setCounts(next);
    candidatesUser.current = owner;
    const shown = remaining.filter((candidate) => !dismissed.current.has(dismissalKey(candidate)));
    setCandidates(shown);
    const { t: tr, showToast: toast, onRecovered: recovered } = latest.current;
    if (claimed > 0 || result.createdRecords > 0) recovered();
    if (claimed > 0) toast(tr('deviceSkills.cloudReclaimSuccess', { count: claimed }), 'success');
    if (shown.length === 0) summarize(next);
  };

  useEffect(() => {
    if (ownerUserId === null || runKey === null || !reconciliationReady || workspaces.length === 0) return;
    if (runKey === lastRunKey.current) return;
    lastRunKey.current = runKey;
    const run = reconciliations.next();
    const current = () => reconciliations.isCurrent(run) && user.current === ownerUserId;
    reconcileAndLink(ownerUserId, reclaimWorkspaces(workspaces, cloudSkills, latestVersionsByCloudSkillId), current).then(
      (reconciliation) => {
        if (reconciliation !== null) settle(ownerUserId, reconciliation);
      },
      () => {
        if (!current()) return;
        lastRunKey.current = null;
        latest.current.showToast(latest.current.t('deviceSkills.cloudReclaimFailed'), 'error');
      },
    );
    // Reconciles again only when the run key differs from the last one (or a sync cycle forgot it).
  }, [ownerUserId, runKey, reconciliationReady, workspaces, cloudSkills, latestVersionsByCloudSkillId, trigger, reconciliations]);

  const syncNow = useCallback(() => {
    lastRunKey.current = null;
    setTrigger((value) => value + 1);
  }, []);

  const confirmSelected = async (selected: ReadonlySet<string>) => {
    const owner = ownerUserId;
    if (owner === null || busyRef.current || candidatesUser.current !== owner) return;
    const shown = candidatesRef.current;
    for (const candidate of shown) {
      if (!selected.has(candidate.relPath)) dismissed.current.add(dismissalKey(candidate));
    }
    const chosen = shown.filter((candidate) => selected.has(candidate.relPath));
    if (chosen.length === 0) {
      setCandidates([]);
      return;
    }
    const run = confirmations.next();
    const current = () => confirmations.isCurrent(run) && user.current === owner;
    busyRef.current = true;
    setBusy(true);
    const { t: tr, showToast: toast, onRecovered: recovered } = latest.current;
    try {
      const result = await confirmLibraryCloudClaims({ ownerUserId: owner, decisions: chosen.map(latestClaimDecision) });
      if (!current()) return;
      if (result.claimed.length > 0) {
        toast(tr('deviceSkills.cloudReclaimSuccess', { count: result.claimed.length }), 'success');
        recovered();
      }
      const sent = new Set(chosen.map((candidate) => candidate.relPath));
      const failed = new Set(result.errors.map((error) => error.relPath));
      setCandidates((previous) =>
        previous.filter(
          (candidate) =>
            !dismissed.current.has(dismissalKey(candidate)) && (!sent.has(candidate.relPath) || failed.has(candidate.relPath)),
        ),
      );
      if (result.claimed.length === 0 && result.errors.length > 0) toast(tr('deviceSkills.cloudReclaimFailed'), 'error');
    } catch {
      if (current()) toast(tr('deviceSkills.cloudReclaimFailed'), 'error');
    } finally {
      if (confirmations.isCurrent(run)) {
        busyRef.current = false;
        setBusy(false);
      }
    }
  };

  const dismiss = () => {
    for (const candidate of candidatesRef.current) dismissed.current.add(dismissalKey(candidate));
    setCandidates([]);
  };

  const workspaceLabels = useMemo(
    () => new Map(workspaces.flatMap((w) => (typeof w.name === 'string' ? [[w.id, w.name] as [string, string]] : []))),
    [workspaces],
  );

  return {
    candidates,
    cloudMissingCount: counts.cloudMissing,
    conflictCount: counts.conflicts,
    errorCount: counts.errors,
    workspaceLabels,
    busy,
    confirmSelected,
    dismiss,
    syncNow,
  };
}
