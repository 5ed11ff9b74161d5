// The invitation link of the manage dialog: fetched on every opening, created with the chosen
// role when first needed, replaced when the role changes, ended on request, copied with its
// invitation sentence, and handed to the QR card. One invitation request runs at a time.
import { useCallback, useEffect, useRef, useState } from 'react';

import { copyText } from '../../app/copyText';
import type { CloudWorkspace, InviteLink } from '../../cloud/records';
import { createInviteLink, deleteInviteLink, getInviteLink } from '../../cloud/workspaceEndpoints';
import type { TranslateFn } from '../../i18n/useI18n';
import type { ToastKind } from '../../kit/toastContext';
import { defaultInviteRole, inviteClipboardText, inviteRoleOfLink, isInviteLinkLive } from './memberRoles';
import type { InviteRole } from './memberRoles';

type ShowToast = (message: string, kind?: ToastKind) => void;

// A link past its expiry counts as none: nobody could join through it any more.
const liveOrNull = (link: InviteLink | null): InviteLink | null =>
  link !== null && isInviteLinkLive(link, Date.now()) ? link : null;

export function useInviteLink(workspace: CloudWorkspace | null, open: boolean, t: TranslateFn, showToast: ShowToast) {
  const spaceId = open ? (workspace?.id ?? null) : null;
  const workspaceType = workspace?.workspaceType ?? 'team';
  const userRole = workspace?.role ?? null;
  const [link, setLink] = useState<InviteLink | null>(null);
  const [linkLoading, setLinkLoading] = useState(false);
  const [inviteRole, setInviteRole] = useState<InviteRole>(defaultInviteRole(workspaceType));
  const [inviteBusy, setInviteBusy] = useState(false);
  const [qrLink, setQrLink] = useState<InviteLink | null>(null);
  const busy = useRef(false);
  const current = useRef({ spaceId, link, inviteRole, workspace, t });
  current.current = { spaceId, link, inviteRole, workspace, t };

  useEffect(() => {
    setLink(null);
    setQrLink(null);
    setInviteRole(defaultInviteRole(workspaceType));
    if (spaceId === null) {
      setLinkLoading(false);
      return undefined;
    }
    let live = true;
    setLinkLoading(true);
    getInviteLink(spaceId)
      .then((found) => {
        const usable = live ? liveOrNull(found) : null;
        if (usable === null) return;
        setLink(usable);
        setInviteRole(inviteRoleOfLink(usable, workspaceType, userRole));
      })
      .catch(() => undefined)
      .finally(() => {
        if (live) setLinkLoading(false);
      });
    return () => {
      live = false;
    };
  }, [spaceId, workspaceType]);

  // Runs one invitation request for the space shown; its result is dropped when the dialog has
  // meanwhile moved to another space or closed.
  const runInvite = useCallback(async <T,>(work: (id: string) => Promise<T>): Promise<{ value: T } | null> => {
    const id = current.current.spaceId;
    if (id === null || busy.current) return null;
    busy.current = true;
    setInviteBusy(true);
    try {
      const value = await work(id);
      return current.current.spaceId === id ? { value } : null;
    } finally {
      busy.current = false;
      setInviteBusy(false);
    }
  }, []);

  const issueLink = useCallback(
    async (role: InviteRole): Promise<InviteLink | null> => {
      try {
        const made = await runInvite((id) => createInviteLink(id, role));
        if (made === null) return null;
        setLink(made.value);
        return made.value;
      } catch {
        showToast(current.current.t('teamSkills.inviteLinkGenerateFailed'), 'error');
        return null;
      }
    },
    [runInvite, showToast],
  );

  const copyLink = useCallback(async () => {
    if (busy.current) return;
    const usable = liveOrNull(current.current.link) ?? (await issueLink(current.current.inviteRole));
    if (usable === null) return;
    const { t: tr, workspace: space } = current.current;
    const sentence = tr('teamSkills.inviteLinkShareText', { name: space?.name ?? '' });
    try {
      await copyText(inviteClipboardText(usable.url, sentence));
      showToast(tr('teamSkills.inviteLinkCopied'), 'success');
    } catch {
      showToast(tr('teamSkills.inviteLinkCopyFailed'), 'error');
    }
  }, [issueLink, showToast]);

  const changeInviteRole = useCallback(
    (role: InviteRole) => {
      if (busy.current) return;
      setInviteRole(role);
      if (current.current.link !== null) void issueLink(role);
    },
    [issueLink],
  );

  const endLink = useCallback(async () => {
    if (busy.current) return;
    try {
      const ended = await runInvite((id) => deleteInviteLink(id));
      if (ended === null) return;
      setLink(null);
      setInviteRole(defaultInviteRole(current.current.workspace?.workspaceType ?? 'team'));
      showToast(current.current.t('teamSkills.inviteLinkEndDone'), 'success');
    } catch {
      showToast(current.current.t('teamSkills.inviteLinkEndFailed'), 'error');
    }
  }, [runInvite, showToast]);

  const showQr = useCallback(async () => {
    if (busy.current) return;
    const usable = liveOrNull(current.current.link) ?? (await issueLink(current.current.inviteRole));
    if (usable !== null) setQrLink(usable);
  }, [issueLink]);

  return {
    link,
    linkLoading,
    inviteRole,
    inviteBusy,
    qrLink,
    copyLink,
    changeInviteRole,
    endLink,
    showQr,
    closeQr: useCallback(() => setQrLink(null), []),
  };
}

export type InviteLinkState = ReturnType<typeof useInviteLink>;
