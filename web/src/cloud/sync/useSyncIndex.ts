// The sync index of the current scope, loaded again whenever the user or the set of spaces
// changes, and on request by the sync cycle.
import { useMemo } from 'react';

import { emptySyncIndex, loadSyncIndex, sameSyncIndex } from './syncIndex';
import type { SyncIndexState } from './syncIndex';
import { spaceScopeKey, useScopedLoad } from './useScopedLoad';

export interface SyncIndex extends SyncIndexState {
  scopeKey: string;
  refresh: () => Promise<void>;
}

export function useSyncIndex(ownerUserId: string | null, workspaces: ReadonlyArray<{ id: string }>): SyncIndex {
  const ids = workspaces.map((w) => w.id);
  const scopeKey = spaceScopeKey(ownerUserId, ids);
  // The same scope key always means the same user and set of spaces, so the loader of the render
  // that saw the key first serves the whole scope.
  const load = useMemo(
    () => (ownerUserId === null || ids.length === 0 ? null : () => loadSyncIndex(ids)),
    [scopeKey],
  );
  const { state, refresh } = useScopedLoad(scopeKey, load, emptySyncIndex, sameSyncIndex);
  return { ...state, scopeKey, refresh };
}
