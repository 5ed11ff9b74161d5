// Simplified Chinese texts of shared words: closing, "just now", notifications and picture choice.
import type { NamespaceTexts } from '../en-US';

export const common: NamespaceTexts<'common'> = {
  'common.closeDialog': '关闭对话框',
  'common.justNow': '刚刚',
  'common.notifications': '通知',
  'common.imageChoiceUpload': '上传图片',
  'common.imageChoiceReplace': '替换',
  'common.imageTypeError': '仅支持 PNG / JPG / WebP 格式图片',
  'common.imageSourceTooLarge': '原始图片不能超过 1MB',
  'common.imageDimensionsTooLarge': '图片尺寸不能超过 2048 × 2048',
  'common.imageProcessFailed': '图片处理失败，请选择其他图片。',
  'common.imageOutputTooLarge': '图片压缩后仍超过 500KB，请选择内容更简单的图片',
};
