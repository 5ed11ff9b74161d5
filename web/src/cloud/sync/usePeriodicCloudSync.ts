// Runs a sync cycle while a user is signed in: when the window comes back into view (at most every
// 5 minutes) and every 15 minutes while it is visible. One cycle at a time; a trigger while one
// runs is dropped. A cycle whose user signed out (or was replaced) meanwhile stops at its next
// step: it never reloads that user's library nor starts background work for them.
import { useEffect, useRef } from 'react';

import { useLibraryStore } from '../../stores/useLibraryStore';
import { isSignedInAs, startBackgroundSync } from './backgroundSync';

export const kFocusSyncIntervalMs = 300_000;
export const kPeriodicSyncIntervalMs = 900_000;

export function usePeriodicCloudSync(
  ownerUserId: string | null,
  indexReady: boolean,
  refreshSyncIndex: () => Promise<void>,
  syncNow: () => void,
): void {
  const running = useRef(false);
  const readyFor = useRef<string | null>(null);

  // Each time the index becomes ready for a user.
  useEffect(() => {
    const ready = ownerUserId !== null && indexReady;
    if (ready && readyFor.current !== ownerUserId) startBackgroundSync(ownerUserId);
    readyFor.current = ready ? ownerUserId : null;
  }, [ownerUserId, indexReady]);

  useEffect(() => {
    if (ownerUserId === null) return undefined;
    let lastRun = Date.now();
    const runCycle = async () => {
      if (running.current) return;
      running.current = true;
      const current = () => isSignedInAs(ownerUserId);
      try {
        await refreshSyncIndex();
        if (!current()) return;
        await useLibraryStore.getState().refreshLibraryViews(ownerUserId, current);
        if (!current()) return;
        startBackgroundSync(ownerUserId);
        syncNow();
      } finally {
        running.current = false;
      }
    };
    const onFocus = () => {
      if (document.hidden || Date.now() - lastRun < kFocusSyncIntervalMs) return;
      lastRun = Date.now();
      void runCycle();
    };
    const onVisibilityChange = () => {
      if (document.visibilityState === 'visible') onFocus();
    };
    const timer = setInterval(() => {
      if (document.hidden) return;
      lastRun = Date.now();
      void runCycle();
    }, kPeriodicSyncIntervalMs);
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisibilityChange);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisibilityChange);
    };
  }, [ownerUserId, refreshSyncIndex, syncNow]);
}
