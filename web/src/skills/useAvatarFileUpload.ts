// The change handler of an avatar file input: the picked picture is made a square WebP, uploaded
// as content and handed on with its digest and a preview address; failures become toasts.
import { useCallback } from 'react';
import type { ChangeEvent } from 'react';

import { sanitizeError } from '../app/sanitizeError';
import { uploadBlobBytes } from '../cloud/blobHelpers';
import { useI18n } from '../i18n/useI18n';
import { useToast } from '../kit/toastContext';
import { objectUrlOfBytes } from './objectUrl';
import { acceptedImageTypes, ImageProcessingError, imageErrorTextKey, processAvatarImage } from './processImage';

export function useAvatarFileUpload(
  typeErrorText: string,
  uploadErrorText: string,
  onUploadingChange: (uploading: boolean) => void,
  onUploaded: (hash: string, previewUrl: string) => void,
) {
  const { t } = useI18n();
  const { showToast } = useToast();
  return useCallback(
    async (event: ChangeEvent<HTMLInputElement>) => {
      const input = event.target;
      const file = input.files?.[0];
      input.value = '';
      if (file === undefined) return;
      if (!(acceptedImageTypes as readonly string[]).includes(file.type)) {
        showToast(typeErrorText, 'error');
        return;
      }
      onUploadingChange(true);
      try {
        const image = await processAvatarImage(file);
        const hash = await uploadBlobBytes(image.bytes);
        onUploaded(hash, objectUrlOfBytes(image.bytes, image.mimeType));
      } catch (failure) {
        if (failure instanceof ImageProcessingError) {
          showToast(failure.code === 'unsupported-type' ? typeErrorText : t(imageErrorTextKey(failure.code)), 'error');
        } else {
          showToast(sanitizeError(failure, uploadErrorText, t), 'error');
        }
      } finally {
        onUploadingChange(false);
      }
    },
    [typeErrorText, uploadErrorText, onUploadingChange, onUploaded, showToast, t],
  );
}
