// The records of the device page: the scanned records at once, the library records after each
// listing, with the newest refresh alone allowed to land.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import type { CloudInstallation, CloudSkillVersion } from '../cloud/records';
import { versionObservations } from '../cloud/sync/versionObservations';
import { observeLibraryCloudVersions } from '../host/cloudCommands';
import { listLibrarySkills } from '../host/libraryCommands';
import type { LibrarySkillListItem } from '../host/records/libraryRecords';
import { useLibraryStore } from '../stores/useLibraryStore';
import { buildDeviceRecords, scannedRecords } from './deviceRecords';
import type { DeviceSkillRecord } from './deviceRecords';
import type { SkillView } from './skillViews';

export interface DeviceRecordInputs {
  views: readonly SkillView[];
  workspaceId: string | null;
  ownerUserId: string | null;
  cloudSkillIds: readonly string[];
  latestVersions: ReadonlyMap<string, CloudSkillVersion>;
  installations: ReadonlyMap<string, CloudInstallation[]>;
  reconciliationReady: boolean;
}

export interface DeviceRecordsState {
  records: DeviceSkillRecord[];
  loading: boolean;
  error: string | null;
  refresh: (options?: { silent?: boolean }) => Promise<void>;
}

// What a stored library list must change for the records to be built again.
export function libraryViewsSignature(items: readonly LibrarySkillListItem[]): string {
  return JSON.stringify(
    items.map((i) => [
      i.id, i.slug, i.contentHash, i.actionState, i.listingSyncState, i.title, i.description, i.version, i.icon,
      i.iconBlobRef, i.tags, i.attribution?.ownerUserId, i.attribution?.cloudSkillId, i.attribution?.workspaceId,
      i.attribution?.baseHash, i.attribution?.latestCloudHash,
      i.deployments.map((d) => [d.scope, d.toolType, d.projectRoot, d.mode, d.healthStatus]),
    ]),
  );
}

// Shown when a failed listing gives no text of its own.
export const recordsFailedText = 'Unable to load Skill status';

function failureText(failure: unknown): string | null {
  const text = failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';
  return text.trim() === '' ? null : text;
}

export function useDeviceSkillRecords(inputs: DeviceRecordInputs): DeviceRecordsState {
  const { views, workspaceId, ownerUserId, latestVersions, installations } = inputs;
  const [records, setRecords] = useState<DeviceSkillRecord[]>(() => scannedRecords(views, []));
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const sequence = useRef(0);
  const latest = useRef(inputs);
  latest.current = inputs;
  const recordsRef = useRef(records);
  recordsRef.current = records;

  const refresh = useCallback(
    async ({ silent = false }: { silent?: boolean } = {}) => {
      sequence.current += 1;
      const mine = sequence.current;
      if (!silent) {
        setLoading(true);
        setError(null);
      }
      const current = () => sequence.current === mine;
      const input = latest.current;
      try {
        let items = await listLibrarySkills(true, input.ownerUserId);
        const observations = versionObservations(items, input.latestVersions);
        if (observations.length > 0) {
          await observeLibraryCloudVersions(observations).catch(() => undefined);
          items = await listLibrarySkills(true, input.ownerUserId);
        }
        if (!current()) return;
        useLibraryStore.getState().setLibraryViews(items);
        setRecords(buildDeviceRecords(items, input.views, { latestVersions: input.latestVersions, installations: input.installations }));
      } catch (failure) {
        if (!current()) return;
        if (recordsRef.current.length === 0) setRecords(scannedRecords(input.views, []));
        setError(failureText(failure) ?? recordsFailedText);
      } finally {
        if (!silent && current()) setLoading(false);
      }
    },
    [],
  );

  // New scan results, another space or another user: the scanned records show at once, the
  // library records stay while the user and the space stay.
  const previous = useRef({ views, workspaceId, ownerUserId });
  useEffect(() => {
    const before = previous.current;
    previous.current = { views, workspaceId, ownerUserId };
    if (before.views === views && before.workspaceId === workspaceId && before.ownerUserId === ownerUserId) return;
    sequence.current += 1;
    setError(null);
    setLoading(false);
    const scanned = scannedRecords(views, useLibraryStore.getState().libraryViews);
    const keep = before.ownerUserId === ownerUserId && before.workspaceId === workspaceId;
    setRecords((existing) => (keep ? [...existing.filter((r) => r.library !== undefined), ...scanned] : scanned));
  }, [views, workspaceId, ownerUserId]);

  const storedViews = useLibraryStore((state) => state.libraryViews);
  const storedSignature = useMemo(() => libraryViewsSignature(storedViews), [storedViews]);
  const cloudSignature = useMemo(
    () =>
      JSON.stringify([
        [...inputs.cloudSkillIds].sort(),
        [...latestVersions].map(([id, v]) => [id, v.id]),
        [...installations].map(([id, list]) => [id, list.map((i) => [i.id, i.status, i.installedVersionId, i.updatedAt])]),
        inputs.reconciliationReady,
      ]),
    [inputs.cloudSkillIds, latestVersions, installations, inputs.reconciliationReady],
  );
  useEffect(() => {
    void refresh();
  }, [refresh, views, workspaceId, ownerUserId, cloudSignature, storedSignature]);

  return { records, loading, error, refresh };
}
