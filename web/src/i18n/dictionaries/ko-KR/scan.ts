// Korean texts of scan failures.
import type { NamespaceTexts } from '../en-US';

export const scan: NamespaceTexts<'scan'> = {
  'scan.watcherFailed': '폴더 자동 감시를 시작하지 못했습니다. 수동 새로 고침은 계속 사용할 수 있습니다.',
  'scan.failed': '스캔에 실패했습니다. 잠시 후 다시 시도해 주세요.',
};
