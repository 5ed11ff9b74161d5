// The pending cloud conflict of a device skill and its resolution, for the device skills page:
// keep the local content (the cloud follows it) or take the cloud's.
import { useRef, useState } from 'react';

import { listConflicts, resolveConflict } from '../contentEndpoints';
import type { CloudConflict } from '../records';

export interface ConflictRecord {
  skill: { name: string };
  library?: { cloudSkillId: string | null } | null;
}

export type ConflictOutcome =
  | { kind: 'keep_local' | 'keep_remote'; name: string }
  | { kind: 'error'; name: string; error: unknown };

export interface CloudConflictResolution<R extends ConflictRecord> {
  pendingRecord: R | null;
  conflict: CloudConflict | null;
  busy: boolean;
  open: (record: R) => Promise<void>;
  close: () => void;
  keepLocal: () => Promise<void>;
  keepRemote: () => Promise<void>;
}

async function pendingConflictOf(cloudSkillId: string | null | undefined): Promise<CloudConflict | null> {
  if (!cloudSkillId) return null;
  try {
    const conflicts = await listConflicts();
    return conflicts.find((c) => c.status === 'pending' && c.skillId === cloudSkillId) ?? null;
  } catch {
    return null;
  }
}

export function useCloudConflictResolution<R extends ConflictRecord>(
  refreshDeviceSkills: () => Promise<void> | void,
  onKeepLocalFallback: (record: R) => Promise<void> | void,
  onKeepRemoteResolved: (record: R) => Promise<void> | void,
  onOutcome: (outcome: ConflictOutcome) => void,
): CloudConflictResolution<R> {
  const [pendingRecord, setRecord] = useState<R | null>(null);
  const [conflict, setConflict] = useState<CloudConflict | null>(null);
  const [busy, setBusyState] = useState(false);
  const busyRef = useRef(false);
  const setBusy = (value: boolean) => {
    busyRef.current = value;
    setBusyState(value);
  };

  // Runs one action at a time and reports its outcome; the record is forgotten afterwards.
  const resolve = async (kind: 'keep_local' | 'keep_remote', action: (record: R) => Promise<void>) => {
    const record = pendingRecord;
    if (record === null || busyRef.current) return;
    setBusy(true);
    try {
      await action(record);
      onOutcome({ kind, name: record.skill.name });
      setRecord(null);
      setConflict(null);
    } catch (error) {
      onOutcome({ kind: 'error', name: record.skill.name, error });
    } finally {
      setBusy(false);
    }
  };

  return {
    pendingRecord,
    conflict,
    busy,
    open: async (record) => {
      if (busyRef.current) return;
      setRecord(record);
      setConflict(null);
      setBusy(true);
      setConflict(await pendingConflictOf(record.library?.cloudSkillId));
      setBusy(false);
    },
    close: () => {
      if (busyRef.current) return;
      setRecord(null);
      setConflict(null);
    },
    keepLocal: () =>
      resolve('keep_local', async (record) => {
        if (conflict === null) {
          await onKeepLocalFallback(record);
          return;
        }
        await resolveConflict(conflict.id, 'keep_local');
        await refreshDeviceSkills();
      }),
    keepRemote: () =>
      resolve('keep_remote', async (record) => {
        if (conflict !== null) await resolveConflict(conflict.id, 'keep_remote');
        await onKeepRemoteResolved(record);
      }),
  };
}
