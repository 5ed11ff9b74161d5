// The user's avatar as a button that opens a choice of the service's avatar pictures and an
// upload tile. Choosing closes the popover; failures go to the owner (image processing failures
// worded in the interface language).
import { useRef, useState } from 'react';

import { useI18n } from '../i18n/useI18n';
import { classNames } from '../kit/classNames';
import { usePopoverDismiss } from '../kit/usePopoverDismiss';
import { ImageChoicePopover } from './ImageChoicePopover';
import { avatarTemplateType } from './avatarTemplates';
import { ImageProcessingError, imageErrorTextKey } from './processImage';
import { useSystemAssets } from './useSystemAssets';

export interface AvatarPickerProps {
  src: string;
  selected: string | null;
  customAvatarUrl: string | null;
  onSelect: (blobRef: string, url: string) => void | Promise<void>;
  onUploadAvatar: (file: File) => Promise<string | null>;
  onError: (error: unknown) => void;
  triggerClassName?: string;
  placement?: 'top' | 'bottom';
}

export function AvatarPicker(props: AvatarPickerProps) {
  const { src, selected, customAvatarUrl, onSelect, onUploadAvatar, onError, triggerClassName, placement = 'bottom' } = props;
  const { t } = useI18n();
  const [open, setOpen] = useState(false);
  const [uploading, setUploading] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const { assets } = useSystemAssets(avatarTemplateType, open);
  usePopoverDismiss(open, [rootRef], () => setOpen(false), triggerRef);

  const match = assets.find((asset) => asset.blobRef === selected || asset.key === selected);
  const selectedKey = match?.blobRef ?? selected;

  const choose = async (blobRef: string) => {
    const asset = assets.find((item) => item.blobRef === blobRef);
    if (asset === undefined) return;
    try {
      await onSelect(asset.blobRef, asset.url);
      setOpen(false);
    } catch (failure) {
      onError(failure);
    }
  };
  const upload = async (file: File): Promise<string | null> => {
    setUploading(true);
    try {
      return await onUploadAvatar(file);
    } catch (failure) {
      onError(failure instanceof ImageProcessingError ? new Error(t(imageErrorTextKey(failure.code))) : failure);
      return null;
    } finally {
      setUploading(false);
    }
  };

  return (
    <div className="avatar-picker" ref={rootRef}>
      <button
        ref={triggerRef}
        type="button"
        className={classNames('avatar-picker__trigger', triggerClassName)}
        aria-label={t('profile.chooseAvatar')}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <img src={src} alt="" />
      </button>
      {open && (
        <div className={`avatar-picker__popover avatar-picker__popover--${placement}`} role="dialog" aria-label={t('profile.chooseAvatar')}>
          <ImageChoicePopover
            title={t('profile.chooseAvatar')}
            items={assets.map((asset) => ({ key: asset.blobRef, url: asset.url, label: asset.key }))}
            selectedKey={selectedKey}
            customPreviewUrl={match === undefined ? customAvatarUrl : null}
            onSelect={(key) => void choose(key)}
            onUpload={upload}
            uploading={uploading}
            uploadLabel={t('common.imageChoiceUpload')}
            replaceLabel={t('common.imageChoiceReplace')}
            accept="image/png,image/jpeg,image/webp"
          />
        </div>
      )}
    </div>
  );
}
