// Keeps the library and the cloud in step while a user is signed in, around the whole layout:
// the sync index, the reclaim driver, the sync cycles, the agent tool reports, the version
// observer and the batch update, with the update banner and the reclaim dialog above every page.
import { useCallback, useMemo } from 'react';
import type { ReactNode } from 'react';

import { refreshLibraryIdentityIndex } from '../../host/cloudCommands';
import { useAgentStore } from '../../stores/useAgentStore';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import type { WorkspaceRecord } from '../../stores/useWorkspaceStore';
import { useAgentToolReports } from '../useAgentToolReports';
import { useAuthStore } from '../useAuthStore';
import { CloudReclaimDialog } from './CloudReclaimDialog';
import { CloudUpdateBanner } from './CloudUpdateBanner';
import { deriveSyncIndexViews } from './syncIndex';
import { useBatchCloudUpdate } from './useBatchCloudUpdate';
import { useCloudReclaim } from './useCloudReclaim';
import { useCloudVersionObserver } from './useCloudVersionObserver';
import { usePeriodicCloudSync } from './usePeriodicCloudSync';
import { useSyncIndex } from './useSyncIndex';

const noWorkspaces: WorkspaceRecord[] = [];

// The spaces of the signed-in user; the store may still hold a previous user's.
function useUserWorkspaces(ownerUserId: string | null): WorkspaceRecord[] {
  const owner = useWorkspaceStore((state) => state.ownerUserId);
  const workspaces = useWorkspaceStore((state) => state.workspaces);
  return ownerUserId !== null && owner === ownerUserId ? workspaces : noWorkspaces;
}

export function CloudSyncProvider({ children }: { children: ReactNode }) {
  const ownerUserId = useAuthStore((state) => state.session?.user.id ?? null);
  const workspaces = useUserWorkspaces(ownerUserId);
  const libraryViews = useLibraryStore((state) => state.libraryViews);
  const agents = useAgentStore((state) => state.detectedAgents);

  const index = useSyncIndex(ownerUserId, workspaces);
  const views = useMemo(() => deriveSyncIndexViews(index.items), [index.items]);
  const onRecovered = useCallback(() => {
    if (ownerUserId === null) return;
    void useLibraryStore.getState().refreshLibraryViews(ownerUserId);
    refreshLibraryIdentityIndex(ownerUserId).catch(() => undefined);
  }, [ownerUserId]);
  const reclaim = useCloudReclaim(
    ownerUserId,
    workspaces,
    views.cloudSkills,
    views.latestVersionsByCloudSkillId,
    index.ready,
    onRecovered,
  );
  usePeriodicCloudSync(ownerUserId, index.ready, index.refresh, reclaim.syncNow);
  useAgentToolReports(ownerUserId, agents);
  useCloudVersionObserver(ownerUserId, index.ready, libraryViews, views.latestVersionsByCloudSkillId);
  const batch = useBatchCloudUpdate(ownerUserId, libraryViews, views.syncByCloudSkillId);

  const showBanner = batch.updatableViews.length > 0 && batch.dismissedUpdateSignature !== batch.updateSignature;
  return (
    <>
      {children}
      {showBanner && (
        <CloudUpdateBanner
          count={batch.updatableViews.length}
          busy={batch.batchBusy}
          onUpdateAll={() => void batch.updateAll()}
          onDismiss={batch.dismissUpdates}
        />
      )}
      <CloudReclaimDialog
        open={reclaim.candidates.length > 0}
        candidates={reclaim.candidates}
        workspaceLabels={reclaim.workspaceLabels}
        cloudMissingCount={reclaim.cloudMissingCount}
        conflictCount={reclaim.conflictCount}
        errorCount={reclaim.errorCount}
        busy={reclaim.busy}
        onClose={reclaim.dismiss}
        onConfirm={(selected) => void reclaim.confirmSelected(selected)}
      />
    </>
  );
}
