// Korean texts of shared words: closing, "just now", notifications and picture choice.
import type { NamespaceTexts } from '../en-US';

export const common: NamespaceTexts<'common'> = {
  'common.closeDialog': '대화 상자 닫기',
  'common.justNow': '방금 전',
  'common.notifications': '알림',
  'common.imageChoiceUpload': '이미지 업로드',
  'common.imageChoiceReplace': '바꾸기',
  'common.imageTypeError': 'PNG, JPG, WebP 형식의 이미지만 지원합니다',
  'common.imageSourceTooLarge': '원본 이미지는 1MB 이하여야 합니다',
  'common.imageDimensionsTooLarge': '이미지 크기는 2048 × 2048을 넘을 수 없습니다',
  'common.imageProcessFailed': '이미지를 처리하지 못했습니다. 다른 이미지를 선택해 주세요.',
  'common.imageOutputTooLarge': '압축 후에도 이미지가 500KB를 넘습니다. 더 단순한 이미지를 선택해 주세요.',
};
