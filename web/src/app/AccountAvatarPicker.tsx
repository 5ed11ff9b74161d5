// The signed-in user's avatar as a picker (sidebar and settings card): a picture just chosen or
// uploaded is shown at once and stays until another user signs in; failures become error toasts.
import { useEffect, useState } from 'react';

import { selectUserAvatar, uploadUserAvatar, useUserAvatar } from '../cloud/userAvatar';
import { useI18n } from '../i18n/useI18n';
import { useToast } from '../kit/toastContext';
import { AvatarPicker } from '../skills/AvatarPicker';
import { sanitizeError } from './sanitizeError';

export interface AccountAvatarPickerProps {
  userId: string;
  reference: string | null;
  triggerClassName: string;
  placement?: 'top' | 'bottom';
}

export function AccountAvatarPicker({ userId, reference, triggerClassName, placement }: AccountAvatarPickerProps) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [override, setOverride] = useState<string | null>(null);
  useEffect(() => setOverride(null), [userId]);
  const { url, customUrl } = useUserAvatar(reference, userId, override);
  const onError = (error: unknown) => showToast(sanitizeError(error, t('errors.network'), t), 'error');
  return (
    <AvatarPicker
      src={url}
      selected={reference}
      customAvatarUrl={customUrl}
      placement={placement}
      triggerClassName={triggerClassName}
      onSelect={async (blobRef, displayUrl) => {
        if (displayUrl) setOverride(displayUrl);
        await selectUserAvatar(blobRef, displayUrl);
      }}
      onUploadAvatar={async (file) => {
        const uploaded = await uploadUserAvatar(file);
        setOverride(uploaded);
        return uploaded;
      }}
      onError={onError}
    />
  );
}
