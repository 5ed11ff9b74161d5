// Korean texts of shared failure texts.
import type { NamespaceTexts } from '../en-US';

export const errors: NamespaceTexts<'errors'> = {
  'errors.network': '클라우드 서비스에 연결할 수 없습니다. 네트워크를 확인한 후 다시 시도해 주세요.',
  'errors.desktopOnly': '이 기능은 Velmor 데스크톱 앱에서만 사용할 수 있습니다.',
  'errors.timeout': '요청 시간이 초과되었습니다. 네트워크를 확인한 후 다시 시도해 주세요.',
};
