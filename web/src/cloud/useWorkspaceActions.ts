// Creating, changing and disbanding spaces. Each operation runs once at a time, reloads the space
// list afterwards (selecting the space it concerns) and hands failures to the caller, which words
// them.
import { useCallback, useEffect, useRef, useState } from 'react';

import type { CloudWorkspace, NewWorkspace, WorkspaceChange } from './records';
import { createWorkspace, deleteWorkspace, updateWorkspace } from './workspaceEndpoints';

export type WorkspaceActionKind = 'create' | 'settings' | 'disband';

export interface WorkspaceActionsOptions {
  currentTeam: CloudWorkspace | null;
  refreshWorkspaceCatalog: (selectId?: string) => Promise<void>;
  onError: (kind: WorkspaceActionKind, error: unknown) => void;
}

export function useWorkspaceActions({ currentTeam, refreshWorkspaceCatalog, onError }: WorkspaceActionsOptions) {
  const [creating, setCreating] = useState(false);
  const [pendingDisband, setPendingDisband] = useState(false);
  const [disbandBusy, setDisbandBusy] = useState(false);
  const creatingRef = useRef(false);
  const savingRef = useRef(false);
  const disbandingRef = useRef(false);
  const currentId = currentTeam?.id ?? null;

  useEffect(() => {
    setPendingDisband(false);
    savingRef.current = false;
  }, [currentId]);

  const create = useCallback(
    async (request: NewWorkspace): Promise<boolean> => {
      const name = request.name.trim();
      if (creatingRef.current || name === '') return false;
      creatingRef.current = true;
      setCreating(true);
      try {
        const created = await createWorkspace({ ...request, name });
        await refreshWorkspaceCatalog(created.id);
        return true;
      } catch (failure) {
        onError('create', failure);
        return false;
      } finally {
        creatingRef.current = false;
        setCreating(false);
      }
    },
    [refreshWorkspaceCatalog, onError],
  );

  const saveSettings = useCallback(
    async (change: WorkspaceChange): Promise<boolean> => {
      if (currentId === null || savingRef.current) return false;
      savingRef.current = true;
      try {
        await updateWorkspace(currentId, change);
        await refreshWorkspaceCatalog(currentId);
        return true;
      } catch (failure) {
        onError('settings', failure);
        return false;
      } finally {
        savingRef.current = false;
      }
    },
    [currentId, refreshWorkspaceCatalog, onError],
  );

  const requestDisband = useCallback(() => setPendingDisband(true), []);
  const cancelDisband = useCallback(() => setPendingDisband(false), []);

  const confirmDisband = useCallback(async (): Promise<boolean> => {
    if (currentId === null || disbandingRef.current) return false;
    disbandingRef.current = true;
    setDisbandBusy(true);
    try {
      await deleteWorkspace(currentId);
      setPendingDisband(false);
      await refreshWorkspaceCatalog();
      return true;
    } catch (failure) {
      onError('disband', failure);
      return false;
    } finally {
      disbandingRef.current = false;
      setDisbandBusy(false);
    }
  }, [currentId, refreshWorkspaceCatalog, onError]);

  return { creating, pendingDisband, disbandBusy, create, saveSettings, requestDisband, cancelDisband, confirmDisband };
}
