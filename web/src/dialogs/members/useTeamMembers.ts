// The members of the current team space or circle and the operations on them: role changes,
// removal, ownership transfer and leaving. One member action runs at a time (leaving counts as
// one); member lists are numbered, and only the newest may land.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';

import type { CloudWorkspace, WorkspaceMember } from '../../cloud/records';
import {
  leaveWorkspace,
  listWorkspaceMembers,
  removeMember as removeMemberRequest,
  transferOwnership as transferOwnershipRequest,
  updateMemberRole,
} from '../../cloud/workspaceEndpoints';
import type { InviteRole } from './memberRoles';

export type MemberBusyMark = string | 'leave' | null;
export type RefreshWorkspaceCatalog = (selectId?: string) => Promise<void>;

export function useTeamMembers(
  team: CloudWorkspace | null,
  refreshWorkspaceCatalog: RefreshWorkspaceCatalog,
  onError: (error: unknown) => void,
) {
  const teamId = team?.id ?? null;
  const [open, setOpen] = useState(false);
  const [members, setMembers] = useState<WorkspaceMember[]>([]);
  const [membersLoading, setMembersLoading] = useState(false);
  const [memberActionBusy, setBusy] = useState<MemberBusyMark>(null);
  const [pendingMemberRemoval, setPendingMemberRemoval] = useState<WorkspaceMember | null>(null);
  const [pendingOwnershipTransfer, setPendingOwnershipTransfer] = useState<WorkspaceMember | null>(null);
  const [pendingLeave, setPendingLeave] = useState(false);
  const request = useRef(0);
  // The busy mark as the running code sees it, so two presses in one frame cannot both start.
  const busy = useRef<MemberBusyMark>(null);
  const latest = useRef({ teamId, refreshWorkspaceCatalog, onError });
  latest.current = { teamId, refreshWorkspaceCatalog, onError };

  const reset = useCallback(() => {
    request.current += 1;
    setOpen(false);
    setMembers([]);
    setMembersLoading(false);
    setPendingMemberRemoval(null);
    setPendingOwnershipTransfer(null);
    setPendingLeave(false);
  }, []);

  const loadMembers = useCallback(async () => {
    const id = latest.current.teamId;
    if (id === null) return;
    const number = ++request.current;
    setMembersLoading(true);
    try {
      const list = await listWorkspaceMembers(id);
      if (number === request.current) setMembers(list);
    } catch (failure) {
      if (number === request.current) latest.current.onError(failure);
    } finally {
      if (number === request.current) setMembersLoading(false);
    }
  }, []);

  useLayoutEffect(() => {
    reset();
  }, [teamId, reset]);

  useEffect(() => {
    void loadMembers();
  }, [teamId, open, loadMembers]);

  // Holds the busy mark for `mark` while `work` runs; refused while another action holds it.
  const whileBusy = useCallback(async (mark: string, work: (spaceId: string) => Promise<boolean>): Promise<boolean> => {
    const id = latest.current.teamId;
    if (id === null || busy.current !== null) return false;
    busy.current = mark;
    setBusy(mark);
    try {
      return await work(id);
    } finally {
      busy.current = null;
      setBusy(null);
    }
  }, []);

  // Sends the request; a failure is reported and ends the action.
  const sent = async (send: () => Promise<void>): Promise<boolean> => {
    try {
      await send();
      return true;
    } catch (failure) {
      latest.current.onError(failure);
      return false;
    }
  };

  // The space list again after an action; a failure is shown but the action stays done.
  const reloadSpaces = async (selectId?: string): Promise<void> => {
    try {
      const { refreshWorkspaceCatalog } = latest.current;
      await (selectId === undefined ? refreshWorkspaceCatalog() : refreshWorkspaceCatalog(selectId));
    } catch (failure) {
      latest.current.onError(failure);
    }
  };

  // A role change, removal or transfer: the request, then on success the member list and the
  // space list (the current space kept).
  const runAction = useCallback(
    (mark: string, send: (spaceId: string) => Promise<void>, done?: () => void): Promise<boolean> =>
      whileBusy(mark, async (id) => {
        if (!(await sent(() => send(id)))) return false;
        done?.();
        await loadMembers();
        await reloadSpaces(id);
        return true;
      }),
    [whileBusy, loadMembers],
  );

  const changeRole = useCallback(
    (member: WorkspaceMember, role: InviteRole) =>
      runAction(member.userId, (id) => updateMemberRole(id, member.userId, role)),
    [runAction],
  );
  const removeMember = useCallback(
    (member: WorkspaceMember) =>
      runAction(member.userId, (id) => removeMemberRequest(id, member.userId), () => setPendingMemberRemoval(null)),
    [runAction],
  );
  const transferOwnership = useCallback(
    (member: WorkspaceMember) =>
      runAction(member.userId, (id) => transferOwnershipRequest(id, member.userId), () => setPendingOwnershipTransfer(null)),
    [runAction],
  );

  // Leaving closes the dialog; the space list is then reloaded without a choice, so the store
  // picks the next current space.
  const leave = useCallback(
    (): Promise<boolean> =>
      whileBusy('leave', async (id) => {
        if (!(await sent(() => leaveWorkspace(id)))) return false;
        setPendingLeave(false);
        setOpen(false);
        await reloadSpaces();
        return true;
      }),
    [whileBusy],
  );

  return {
    open,
    members,
    membersLoading,
    memberActionBusy,
    pendingMemberRemoval,
    pendingOwnershipTransfer,
    pendingLeave,
    openDialog: useCallback(() => setOpen(true), []),
    closeDialog: useCallback(() => setOpen(false), []),
    reset,
    changeRole,
    removeMember,
    transferOwnership,
    leave,
    setPendingMemberRemoval,
    setPendingOwnershipTransfer,
    setPendingLeave,
  };
}

export type TeamMembersState = ReturnType<typeof useTeamMembers>;
