// The agent scan of the whole interface: one at a time, its results stored once they differ, the
// scan bookkeeping recorded for the signed-in user, and the page's start-up scan.
import { useCallback, useEffect, useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { useAuthStore } from '../../cloud/useAuthStore';
import type { ScanResult, ScannedSkill } from '../../host/records/scanRecords';
import { scanAgents } from '../../host/scanCommands';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useAgentStore } from '../../stores/useAgentStore';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { useSettingsStore } from '../../stores/useSettingsStore';

export type ScanStatus = 'idle' | 'scanning' | 'success' | 'error';

export interface ScanOptions {
  silent?: boolean;
  afterCurrent?: boolean;
}

const sameFields: readonly (keyof ScannedSkill)[] = [
  'path', 'slug', 'name', 'icon', 'agentToolType', 'contentHash', 'directoryHash', 'version', 'description',
  'source', 'projectRoot',
];

export function sameScannedSkills(a: readonly ScannedSkill[], b: readonly ScannedSkill[]): boolean {
  return a.length === b.length && a.every((skill, i) => sameFields.every((field) => skill[field] === b[i]?.[field]));
}

// The scan running now, held once for the whole interface.
let running: Promise<ScanResult> | null = null;
// Whether any scan was recorded since the interface started.
let scannedSinceStart = false;

export function resetScanForTests(): void {
  running = null;
  scannedSinceStart = false;
}

interface ScanOutcome {
  result: ScanResult;
  added: number;
  removed: number;
}

async function performScan(): Promise<ScanOutcome> {
  const result = await scanAgents(useSettingsStore.getState().scanSources);
  useAgentStore.getState().setDetectedAgents(result.agents);
  const library = useLibraryStore.getState();
  if (!sameScannedSkills(library.scannedSkills, result.skills)) library.setScannedSkills(result.skills);
  library.setScanIssues(result.issues);
  const owner = useAuthStore.getState().session?.user.id ?? null;
  const { added, removed } = library.applyScanResult(result.skills, owner);
  scannedSinceStart = true;
  void library.refreshLibraryViews(owner);
  return { result, added, removed };
}

// A scan of its own for the caller once it has started, or null when the caller is to share the
// running one. The scan comes wrapped: an async function would otherwise settle with the scan's
// outcome, so the caller would only hear of its scan once it was over.
async function ownScan(afterCurrent: boolean): Promise<{ scan: Promise<ScanOutcome> } | null> {
  if (running !== null && !afterCurrent) return null;
  while (running !== null) {
    await running.catch(() => undefined);
  }
  const scan = performScan();
  const shared = scan.then(({ result }) => result);
  shared.catch(() => undefined);
  running = shared;
  const release = () => {
    if (running === shared) running = null;
  };
  scan.then(release, release);
  return { scan };
}

// A scan without toasts or hook state, for the scan-folder watcher.
export async function quietScan({ afterCurrent = false }: ScanOptions = {}): Promise<ScanResult> {
  const shared = running;
  const own = await ownScan(afterCurrent);
  if (own === null) return shared as Promise<ScanResult>;
  return (await own.scan).result;
}

export function useScan() {
  const { t } = useI18n();
  const { showToast, dismissToast } = useToast();
  const [scanning, setScanning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<ScanStatus>('idle');

  const runScan = useCallback(
    async ({ silent = false, afterCurrent = false }: ScanOptions = {}): Promise<ScanResult> => {
      const shared = running;
      const own = await ownScan(afterCurrent);
      if (own === null) return shared as Promise<ScanResult>;
      setScanning(true);
      setStatus('scanning');
      setError(null);
      const toast = silent ? null : showToast(t('skills.globalScanning'), 'loading');
      try {
        const { result, added, removed } = await own.scan;
        setStatus('success');
        if (toast !== null) {
          dismissToast(toast);
          if (added > 0) showToast(t('skills.globalScanAdded', { count: added }), 'success');
          else if (removed > 0) showToast(t('skills.globalScanRemoved', { count: removed }), 'success');
        }
        return result;
      } catch (failure) {
        const message = failure instanceof Error && failure.message ? failure.message : typeof failure === 'string' && failure ? failure : t('scan.failed');
        setError(message);
        setStatus('error');
        if (toast !== null) {
          dismissToast(toast);
          showToast(sanitizeError(failure, t('scan.failed'), t), 'error');
        }
        throw failure;
      } finally {
        setScanning(false);
      }
    },
    [t, showToast, dismissToast],
  );

  return { scanning, error, status, runScan };
}

// The page's scan: the saved scan state first, then a scan whenever the user, the recorded scan's
// owner or the number of scanned skills says the shown results are not this user's.
export function useScanOnStart(ownerUserId: string | null, scannedCount: number) {
  const scan = useScan();
  const { runScan } = scan;
  const lastOwner = useLibraryStore((state) => state.lastScanOwnerUserId);
  const [iconReload, setIconReload] = useState(0);
  const [metaLoaded, setMetaLoaded] = useState(false);
  const markIconFilesChanged = useCallback(() => setIconReload((value) => value + 1), []);

  useEffect(() => {
    let live = true;
    void useLibraryStore.getState().loadScanMeta().finally(() => {
      if (live) setMetaLoaded(true);
    });
    return () => {
      live = false;
    };
  }, []);

  const recordedFor = useRef<unknown>(undefined);
  useEffect(() => {
    if (!metaLoaded) return;
    const key = JSON.stringify([lastOwner ?? null, ownerUserId, scannedCount]);
    if (recordedFor.current === key) return;
    recordedFor.current = key;
    const recordedForUser = lastOwner !== undefined && (lastOwner ?? null) === ownerUserId;
    if (recordedForUser && scannedCount > 0) return;
    const silent = scannedSinceStart;
    runScan({ silent }).then(
      () => {
        if (!silent) markIconFilesChanged();
      },
      () => undefined,
    );
  }, [metaLoaded, lastOwner, ownerUserId, scannedCount, runScan, markIconFilesChanged]);

  return { ...scan, iconReload, markIconFilesChanged };
}
