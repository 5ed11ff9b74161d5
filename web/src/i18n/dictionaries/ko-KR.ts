// Korean texts.
import type { Dictionary } from './en-US';

export const koKR: Dictionary = {
  'app.title': 'Velmor',

  'common.closeDialog': '대화 상자 닫기',
  'common.justNow': '방금 전',
  'common.notifications': '알림',

  'nav.personalSkills': '개인 공간',
  'nav.teamSkills': '팀 공간',

  'windowTitlebar.minimize': '최소화',
  'windowTitlebar.maximize': '최대화',
  'windowTitlebar.close': '닫기',

  'errors.network': '클라우드 서비스에 연결할 수 없습니다. 네트워크를 확인한 후 다시 시도하세요.',
  'errors.desktopOnly': '이 기능은 Velmor 데스크톱 앱에서만 사용할 수 있습니다.',
  'errors.timeout': '요청 시간이 초과되었습니다. 네트워크를 확인한 후 다시 시도하세요.',

  'scan.watcherFailed': '폴더 자동 감시를 시작하지 못했습니다. 수동 새로 고침은 계속 사용할 수 있습니다.',
  'scan.failed': '스캔에 실패했습니다. 잠시 후 다시 시도하세요.',

  'settings.title': '설정',

  'deviceSkills.pageTitle': '현재 기능',
};
