// Korean texts of application update notices.
import type { NamespaceTexts } from '../en-US';

export const updates: NamespaceTexts<'updates'> = {
  'updates.availableTitle': 'Velmor v{version} 업데이트를 사용할 수 있습니다',
  'updates.availableBody': '새 버전을 사용할 수 있습니다. 설정에서 릴리스 노트를 확인하거나 공식 페이지에서 직접 다운로드하세요.',
  'updates.installFailed': '업그레이드를 시작하지 못했습니다. 앱을 직접 종료한 후 다시 열어 주세요.',
  'updates.readyBarText': '새 버전 v{version} 설치 준비 완료',
  'updates.releaseNotesTitle': 'Velmor v{version} 새로운 기능',
  'updates.viewReleaseNotes': '릴리스 노트',
  'updates.dismissReleaseNotes': '닫기',
  'updates.upgradeNow': '다시 시작하고 업그레이드',
};
