// The change handler of a space avatar's file input: the picked picture is made a square avatar,
// uploaded as a blob, and reported with its digest and a preview; refusals and failures are
// toasts.
import { useCallback, useRef } from 'react';
import type { ChangeEvent } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { uploadBlobBytes } from '../../cloud/blobHelpers';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { acceptedImageTypes, ImageProcessingError, imageErrorTextKey, processAvatarImage } from '../../skills/processImage';
import { objectUrlOfBytes } from '../../skills/objectUrl';

export function useAvatarFileUpload(
  wrongTypeText: string,
  uploadFailedText: string,
  onUploadingChange: (uploading: boolean) => void,
  onUploaded: (hash: string, previewUrl: string) => void,
) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const latest = useRef({ wrongTypeText, uploadFailedText, onUploadingChange, onUploaded, t, showToast });
  latest.current = { wrongTypeText, uploadFailedText, onUploadingChange, onUploaded, t, showToast };

  return useCallback(async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    const now = latest.current;
    if (file === undefined) return;
    if (!(acceptedImageTypes as readonly string[]).includes(file.type)) {
      now.showToast(now.wrongTypeText, 'error');
      return;
    }
    now.onUploadingChange(true);
    try {
      const image = await processAvatarImage(file);
      const hash = await uploadBlobBytes(image.bytes);
      now.onUploaded(hash, objectUrlOfBytes(image.bytes, 'image/webp'));
    } catch (failure) {
      if (failure instanceof ImageProcessingError) {
        const text = failure.code === 'unsupported-type' ? now.wrongTypeText : now.t(imageErrorTextKey(failure.code));
        now.showToast(text, 'error');
      } else {
        now.showToast(sanitizeError(failure, now.uploadFailedText, now.t), 'error');
      }
    } finally {
      latest.current.onUploadingChange(false);
    }
  }, []);
}
