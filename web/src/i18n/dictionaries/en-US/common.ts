// English texts of shared words: closing, "just now", notifications and picture choice.

export const common = {
  'common.closeDialog': 'Close dialog',
  'common.justNow': 'just now',
  'common.notifications': 'Notifications',
  'common.imageChoiceUpload': 'Upload image',
  'common.imageChoiceReplace': 'Replace',
  'common.imageTypeError': 'Only PNG, JPG, and WebP images are supported',
  'common.imageSourceTooLarge': 'The original image must be 1MB or smaller',
  'common.imageDimensionsTooLarge': 'Image dimensions must not exceed 2048 × 2048',
  'common.imageProcessFailed': 'The image could not be processed. Try another image.',
  'common.imageOutputTooLarge': 'The compressed image is still over 500KB. Try a simpler image.',
} as const;
