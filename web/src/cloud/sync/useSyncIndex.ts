// The sync index of the current scope, loaded again whenever the user or the set of spaces
// changes, and on request by the sync cycle.
import { emptySyncIndex, loadSyncIndex, sameSyncIndex } from './syncIndex';
import type { SyncIndexState } from './syncIndex';
import { useScopedLoad } from './useScopedLoad';

export interface SyncIndex extends SyncIndexState {
  scopeKey: string;
  refresh: () => Promise<void>;
}

export function useSyncIndex(ownerUserId: string | null, workspaces: ReadonlyArray<{ id: string }>): SyncIndex {
  const { scopeKey, state, refresh } = useScopedLoad(ownerUserId, workspaces, loadSyncIndex, emptySyncIndex, sameSyncIndex);
  return { ...state, scopeKey, refresh };
}
