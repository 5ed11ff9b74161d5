// What the two icon editors share: processing a picked picture into a custom icon with the text
// of its failure, and the templates as picture choices.
import type { TextKey } from '../i18n/dictionaries';
import type { IconTemplate } from './iconTemplates';
import type { ImageChoiceItem } from './ImageChoicePopover';
import { imageErrorTextKey, ImageProcessingError } from './processImage';

export const iconUploadTypes = 'image/png,image/jpeg,image/webp';

export const templateChoices = (templates: readonly IconTemplate[]): ImageChoiceItem[] =>
  templates.map((template) => ({ key: template.blobRef, url: template.url, label: template.key }));

// The text key of a failed picture: its code's text, or the general processing failure.
export function imageFailureKey(failure: unknown): TextKey {
  return failure instanceof ImageProcessingError ? imageErrorTextKey(failure.code) : 'common.imageProcessFailed';
}
