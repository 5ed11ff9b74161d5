// The signed-in user's spaces: loaded when the owner changes and on request. Only the newest
// request of a hook lands; the store itself drops answers for a previous owner.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';

import { useWorkspaceStore, type WorkspaceRecord } from '../stores/useWorkspaceStore';
import type { CloudWorkspace } from './records';
import { listWorkspaces } from './workspaceEndpoints';

export const workspacesLoadFailed = 'Unable to load workspaces';

function errorMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : '';
  return message !== '' ? message : fallback;
}

// Loads the list into the store for `ownerUserId`, marking it loading meanwhile and keeping the
// failure's message; an answer that `current` no longer wants is dropped.
async function loadWorkspacesInto(ownerUserId: string, current: () => boolean, selectId?: string): Promise<void> {
  const store = useWorkspaceStore.getState();
  store.setLoading(ownerUserId, true);
  store.setError(ownerUserId, null);
  try {
    const list = await listWorkspaces();
    if (!current()) return;
    useWorkspaceStore.getState().replaceWorkspaces(ownerUserId, list as unknown as WorkspaceRecord[]);
    if (selectId !== undefined) useWorkspaceStore.getState().selectTeamWorkspace(ownerUserId, selectId);
  } catch (failure) {
    if (current()) useWorkspaceStore.getState().setError(ownerUserId, errorMessage(failure, workspacesLoadFailed));
  } finally {
    if (current()) useWorkspaceStore.getState().setLoading(ownerUserId, false);
  }
}

let lastReload = 0;

// Loads the list again from outside the hook (a retry offered where the list is only read).
export function reloadWorkspaces(ownerUserId: string): Promise<void> {
  const number = ++lastReload;
  return loadWorkspacesInto(ownerUserId, () => number === lastReload);
}

export function useWorkspaces(ownerUserId: string | null) {
  const request = useRef(0);
  const workspaces = useWorkspaceStore((state) => state.workspaces) as unknown as CloudWorkspace[];
  const loading = useWorkspaceStore((state) => state.loading);
  const error = useWorkspaceStore((state) => state.error);
  const currentId = useWorkspaceStore((state) => state.currentTeamWorkspaceId);

  const refresh = useCallback(
    async (selectId?: string) => {
      if (ownerUserId === null) return;
      const number = ++request.current;
      await loadWorkspacesInto(ownerUserId, () => number === request.current, selectId);
    },
    [ownerUserId],
  );

  useLayoutEffect(() => {
    request.current += 1;
    useWorkspaceStore.getState().activateWorkspaceScope(ownerUserId);
    if (ownerUserId !== null) void refresh();
  }, [ownerUserId, refresh]);

  const selectTeamWorkspace = useCallback(
    (id: string) => {
      if (ownerUserId !== null) useWorkspaceStore.getState().selectTeamWorkspace(ownerUserId, id);
    },
    [ownerUserId],
  );

  const personalWorkspace = workspaces.find((w) => w.workspaceType === 'personal') ?? null;
  const teamWorkspaces = useMemo(() => workspaces.filter((w) => w.workspaceType === 'team'), [workspaces]);
  const currentTeamWorkspace =
    workspaces.find((w) => w.id === currentId && (w.workspaceType === 'team' || w.workspaceType === 'creator')) ?? null;
  return { workspaces, personalWorkspace, teamWorkspaces, currentTeamWorkspace, loading, error, refresh, selectTeamWorkspace };
}

export const kWorkspacePollMs = 30_000;
export const kWorkspacePollSpacingMs = 5_000;

// Keeps the list fresh while a user is signed in: every 30 s and on window focus, never within
// 5 s of the last poll and never while one is waiting. A failed poll changes nothing.
export function useWorkspacePolling(ownerUserId: string | null): void {
  useEffect(() => {
    if (ownerUserId === null) return;
    let last = Date.now();
    let running = false;
    const poll = () => {
      if (running || Date.now() - last < kWorkspacePollSpacingMs) return;
      running = true;
      last = Date.now();
      listWorkspaces().then(
        (list) => useWorkspaceStore.getState().replaceWorkspaces(ownerUserId, list as unknown as WorkspaceRecord[]),
        () => undefined,
      ).finally(() => {
        running = false;
      });
    };
    const timer = window.setInterval(poll, kWorkspacePollMs);
    window.addEventListener('focus', poll);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('focus', poll);
    };
  }, [ownerUserId]);
}
