// The signed-in user's cloud workspaces (not persisted). Every action names the owner it answers
// for, so a late answer for a previous user never lands in the next user's store.
import { create } from 'zustand';

import type { CloudWorkspaceType } from '../host/records/libraryRecords';

export interface WorkspaceRecord {
  id: string;
  workspaceType: CloudWorkspaceType;
  [key: string]: unknown;
}

export interface WorkspaceState {
  ownerUserId: string | null;
  workspaces: WorkspaceRecord[];
  loading: boolean;
  error: unknown;
  currentTeamWorkspaceId: string | null;
  activateWorkspaceScope: (owner: string | null) => void;
  setLoading: (owner: string | null, loading: boolean) => void;
  setError: (owner: string | null, error: unknown) => void;
  replaceWorkspaces: (owner: string | null, workspaces: WorkspaceRecord[]) => void;
  selectTeamWorkspace: (owner: string | null, id: string | null) => void;
}

export function isTeamLikeWorkspace(workspace: Pick<WorkspaceRecord, 'workspaceType'>): boolean {
  return workspace.workspaceType === 'team' || workspace.workspaceType === 'creator';
}

function holdsTeamLike(workspaces: readonly WorkspaceRecord[], id: string | null): boolean {
  return id !== null && workspaces.some((w) => w.id === id && isTeamLikeWorkspace(w));
}

function chooseCurrentTeam(workspaces: readonly WorkspaceRecord[], current: string | null) {
  if (holdsTeamLike(workspaces, current)) return current;
  const team = workspaces.find((w) => w.workspaceType === 'team');
  if (team !== undefined) return team.id;
  return workspaces.find(isTeamLikeWorkspace)?.id ?? null;
}

export const useWorkspaceStore = create<WorkspaceState>()((set, get) => ({
  ownerUserId: null,
  workspaces: [],
  loading: false,
  error: null,
  currentTeamWorkspaceId: null,
  activateWorkspaceScope: (owner) => {
    if (owner === get().ownerUserId) return;
    set({
      ownerUserId: owner,
      workspaces: [],
      loading: false,
      error: null,
      currentTeamWorkspaceId: null,
    });
  },
  setLoading: (owner, loading) => {
    if (owner === get().ownerUserId) set({ loading });
  },
  setError: (owner, error) => {
    if (owner === get().ownerUserId) set({ error });
  },
  replaceWorkspaces: (owner, workspaces) => {
    if (owner !== get().ownerUserId) return;
    set({
      workspaces,
      currentTeamWorkspaceId: chooseCurrentTeam(workspaces, get().currentTeamWorkspaceId),
    });
  },
  selectTeamWorkspace: (owner, id) => {
    if (owner !== get().ownerUserId) return;
    set({ currentTeamWorkspaceId: holdsTeamLike(get().workspaces, id) ? id : null });
  },
}));
