// The circle's invitation card in a dialog, with "Save image" and "Copy image".
import { useEffect, useRef, useState } from 'react';

import type { CloudWorkspace, InviteLink } from '../../cloud/records';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useUserAvatar } from '../../cloud/userAvatar';
import { userDisplayName } from '../../cloud/usernames';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { useToast } from '../../kit/toastContext';
import { drawInviteCard, formatQrExpiry } from './inviteQrCard';
import { canvasPng, copyQrImage, saveQrImage } from './qrImageExport';
import { useLoadedImage, useSpaceAvatarUrl } from './useCardPictures';

export interface InviteQrDialogProps {
  open: boolean;
  workspace: CloudWorkspace | null;
  link: InviteLink | null;
  onClose: () => void;
}

export function InviteQrDialog({ open, workspace, link, onClose }: InviteQrDialogProps) {
  const { t, locale } = useI18n();
  const { showToast } = useToast();
  const user = useAuthStore((state) => state.session?.user ?? null);
  const shown = open && workspace !== null && link !== null;
  const inviterName = user === null ? '' : userDisplayName(user);
  const inviterAvatar = useLoadedImage(useUserAvatar(user?.avatarUrl ?? null, user?.id ?? null).url);
  const spaceAvatar = useLoadedImage(useSpaceAvatarUrl(workspace?.avatarUrl ?? null, shown));
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [saving, setSaving] = useState(false);
  const [copying, setCopying] = useState(false);

  useEffect(() => {
    const target = canvasRef.current;
    if (!shown || target === null) return;
    const fontFamily = getComputedStyle(document.body).fontFamily || 'sans-serif';
    try {
      const card = drawInviteCard({
        url: link.url,
        spaceId: workspace.id,
        spaceName: workspace.name,
        inviterName,
        inviteTemplate: t('teamSkills.qrInvite'),
        expiresText: t('teamSkills.qrExpires', { date: formatQrExpiry(link.expiresAt, locale) }),
        fontFamily,
        inviterAvatar,
        spaceAvatar,
      });
      target.width = card.width;
      target.height = card.height;
      const context = target.getContext('2d');
      context?.clearRect(0, 0, card.width, card.height);
      context?.drawImage(card, 0, 0);
    } catch {
      // A webview without a drawing surface shows an empty card; saving then fails with its toast.
    }
  }, [shown, link, workspace, inviterName, inviterAvatar, spaceAvatar, t, locale]);

  if (!shown) return null;

  const save = async () => {
    if (saving || canvasRef.current === null) return;
    setSaving(true);
    try {
      if (await saveQrImage(await canvasPng(canvasRef.current), workspace.name)) showToast(t('teamSkills.qrSaved'), 'success');
    } catch {
      showToast(t('teamSkills.qrSaveFailed'), 'error');
    } finally {
      setSaving(false);
    }
  };
  const copy = async () => {
    if (copying || canvasRef.current === null) return;
    setCopying(true);
    try {
      await copyQrImage(await canvasPng(canvasRef.current));
      showToast(t('teamSkills.qrImageCopied'), 'success');
    } catch {
      showToast(t('teamSkills.qrImageCopyFailed'), 'error');
    } finally {
      setCopying(false);
    }
  };

  return (
    <Dialog
      open
      title={t('teamSkills.qrDialogTitle')}
      className="workspace-qr-dialog ui-dialog--form"
      onClose={onClose}
      actions={
        <>
          <Button busy={saving} onClick={() => void save()}>
            {t('teamSkills.qrSave')}
          </Button>
          <Button variant="primary" busy={copying} onClick={() => void copy()}>
            {t('teamSkills.qrCopyImage')}
          </Button>
        </>
      }
    >
      <div className="workspace-qr-dialog__card">
        <canvas ref={canvasRef} className="workspace-qr-dialog__canvas" role="img" aria-label={workspace.name} />
      </div>
    </Dialog>
  );
}
