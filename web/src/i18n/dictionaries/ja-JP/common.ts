// Japanese texts of shared words: closing, "just now", notifications and picture choice.
import type { NamespaceTexts } from '../en-US';

export const common: NamespaceTexts<'common'> = {
  'common.closeDialog': 'ダイアログを閉じる',
  'common.justNow': 'たった今',
  'common.notifications': '通知',
  'common.imageChoiceUpload': '画像をアップロード',
  'common.imageChoiceReplace': '置き換え',
  'common.imageTypeError': 'PNG、JPG、WebP 形式の画像のみ対応しています',
  'common.imageSourceTooLarge': '元の画像は 1MB 以下にしてください',
  'common.imageDimensionsTooLarge': '画像サイズは 2048 × 2048 以下にしてください',
  'common.imageProcessFailed': '画像を処理できませんでした。別の画像を選択してください。',
  'common.imageOutputTooLarge': '圧縮後も画像が 500KB を超えています。よりシンプルな画像を選択してください。',
};
