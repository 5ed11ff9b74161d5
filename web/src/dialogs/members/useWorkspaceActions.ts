// Changing and disbanding the current team space or circle, and creating new ones. Each
// operation resolves to true on success; failures go to `onError` with their kind.
import { useCallback, useEffect, useRef, useState } from 'react';

import type { CloudWorkspace, NewWorkspace, WorkspaceChange } from '../../cloud/records';
import { createWorkspace, deleteWorkspace, updateWorkspace } from '../../cloud/workspaceEndpoints';
import type { RefreshWorkspaceCatalog } from './useTeamMembers';

export type WorkspaceActionKind = 'create' | 'settings' | 'disband';

export function useWorkspaceActions(
  currentTeam: CloudWorkspace | null,
  refreshWorkspaceCatalog: RefreshWorkspaceCatalog,
  onError: (kind: WorkspaceActionKind, error: unknown) => void,
) {
  const teamId = currentTeam?.id ?? null;
  const [creating, setCreating] = useState(false);
  const [pendingDisband, setPendingDisband] = useState(false);
  const [disbandBusy, setDisbandBusy] = useState(false);
  const marks = useRef({ creating: false, saving: false, disbanding: false });
  const latest = useRef({ teamId, refreshWorkspaceCatalog, onError });
  latest.current = { teamId, refreshWorkspaceCatalog, onError };

  useEffect(() => {
    setPendingDisband(false);
    marks.current.saving = false;
  }, [teamId]);

  const create = useCallback(async (input: NewWorkspace): Promise<boolean> => {
    if (marks.current.creating || input.name.trim() === '') return false;
    marks.current.creating = true;
    setCreating(true);
    try {
      const created = await createWorkspace(input);
      await latest.current.refreshWorkspaceCatalog(created.id);
      return true;
    } catch (failure) {
      latest.current.onError('create', failure);
      return false;
    } finally {
      marks.current.creating = false;
      setCreating(false);
    }
  }, []);

  const saveSettings = useCallback(async (change: WorkspaceChange): Promise<boolean> => {
    const id = latest.current.teamId;
    if (id === null || marks.current.saving) return false;
    marks.current.saving = true;
    try {
      await updateWorkspace(id, change);
      await latest.current.refreshWorkspaceCatalog(id);
      return true;
    } catch (failure) {
      latest.current.onError('settings', failure);
      return false;
    } finally {
      marks.current.saving = false;
    }
  }, []);

  const confirmDisband = useCallback(async (): Promise<boolean> => {
    const id = latest.current.teamId;
    if (id === null || marks.current.disbanding) return false;
    marks.current.disbanding = true;
    setDisbandBusy(true);
    try {
      await deleteWorkspace(id);
      setPendingDisband(false);
      await latest.current.refreshWorkspaceCatalog();
      return true;
    } catch (failure) {
      latest.current.onError('disband', failure);
      return false;
    } finally {
      marks.current.disbanding = false;
      setDisbandBusy(false);
    }
  }, []);

  return {
    creating,
    pendingDisband,
    disbandBusy,
    create,
    saveSettings,
    requestDisband: useCallback(() => setPendingDisband(true), []),
    cancelDisband: useCallback(() => setPendingDisband(false), []),
    confirmDisband,
  };
}

export type WorkspaceActions = ReturnType<typeof useWorkspaceActions>;
