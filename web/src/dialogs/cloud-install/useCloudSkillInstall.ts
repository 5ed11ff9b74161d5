// Installing a cloud skill of a space into agent tools: the pending skill, the chosen and the
// already installed targets, the install itself with its overwrite question, and the outcome.
// Both space pages use it; the caller supplies the space, the targets and the follow-ups.
import { useCallback, useRef, useState } from 'react';

import { installCloudSkill, isInstallCollision } from '../../cloud/installCloudSkill';
import type { CatalogEntry } from '../../cloud/records';
import { listLibrarySkills } from '../../host/libraryCommands';
import type { CloudWorkspaceType } from '../../host/records/libraryRecords';
import { type InstallOutcome, settleInstall } from './installOutcome';
import { type AgentInstallTarget, installedTargetKeys, targetsToInstall } from './installTargets';

export interface CloudSkillInstallOptions {
  ownerUserId: string | null;
  workspaceId: string | null;
  workspaceType: CloudWorkspaceType;
  targets: readonly AgentInstallTarget[];
  deviceName: string;
  // Silent rescan of the device after a successful install, and the reload of the space's records.
  rescan: () => Promise<unknown>;
  refresh: () => Promise<unknown> | void;
  // The failure of an install without a signed-in owner.
  unavailableText: string;
  onOutcome: (outcome: InstallOutcome) => void;
  onScanFailed?: (failure: unknown) => void;
}

export function useCloudSkillInstall(options: CloudSkillInstallOptions) {
  const [pending, setPending] = useState<CatalogEntry | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [installed, setInstalled] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [conflict, setConflict] = useState(false);
  const [scanning, setScanning] = useState(false);
  const running = useRef(false);
  const opening = useRef(0);
  const latest = useRef(options);
  latest.current = options;

  const open = useCallback((record: CatalogEntry) => {
    const number = ++opening.current;
    setPending(record);
    setSelected(new Set());
    setInstalled(new Set());
    setConflict(false);
    const { ownerUserId, targets } = latest.current;
    if (ownerUserId === null) return;
    listLibrarySkills(false, ownerUserId).then(
      (items) => {
        if (number !== opening.current) return;
        const item = items.find((entry) => entry.attribution?.cloudSkillId === record.skill.id);
        setInstalled(installedTargetKeys(targets, item?.deployments ?? []));
      },
      () => undefined,
    );
  }, []);

  const toggle = useCallback(
    (key: string, checked: boolean) => {
      if (installed.has(key)) return;
      setSelected((current) => {
        const next = new Set(current);
        if (checked) next.add(key);
        else next.delete(key);
        return next;
      });
    },
    [installed],
  );

  const confirm = useCallback(
    async (overwrite = false) => {
      const { ownerUserId, workspaceId, workspaceType, deviceName, unavailableText, onOutcome } = latest.current;
      const record = pending;
      const version = record?.latestVersion ?? null;
      const chosen = targetsToInstall(latest.current.targets, selected, installed);
      if (record === null || version === null || !workspaceId || chosen.length === 0 || running.current) return;
      const name = record.skill.name;
      running.current = true;
      setBusy(true);
      try {
        if (ownerUserId === null) throw new Error(unavailableText);
        const results = await installCloudSkill({
          ownerUserId,
          workspaceId,
          workspaceType,
          skillId: record.skill.id,
          skillSlug: record.skill.slug,
          version,
          targets: chosen.map(({ kind, key, agent }) => ({ kind, key, agent })),
          deviceName,
          confirmOverwrite: overwrite,
          listing: {
            name: record.skill.name,
            description: record.skill.description,
            icon: record.skill.icon,
            version: version.versionNo,
            tags: record.skill.tags ?? [],
          },
        });
        const settled = settleInstall(name, results, overwrite);
        if (settled.kind === 'conflict') {
          setConflict(true);
          return;
        }
        if (settled.kind !== 'error') {
          await latest.current.rescan().catch(() => undefined);
          void latest.current.refresh();
          setPending(null);
          setSelected(new Set());
          setConflict(false);
        }
        onOutcome(settled);
      } catch (failure) {
        if (!overwrite && isInstallCollision(failure)) setConflict(true);
        else onOutcome({ kind: 'error', name, error: failure });
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [pending, selected, installed],
  );

  const closeConflict = useCallback(() => {
    if (!running.current) setConflict(false);
  }, []);

  const close = useCallback(() => {
    if (running.current) return;
    opening.current += 1;
    setPending(null);
    setSelected(new Set());
    setInstalled(new Set());
    setConflict(false);
  }, []);

  const scan = useCallback(async () => {
    setScanning(true);
    try {
      await latest.current.rescan();
    } catch (failure) {
      latest.current.onScanFailed?.(failure);
    } finally {
      setScanning(false);
    }
  }, []);

  return { pending, selected, installed, busy, conflict, scanning, open, toggle, confirm, closeConflict, close, scan };
}

export type CloudSkillInstall = ReturnType<typeof useCloudSkillInstall>;
