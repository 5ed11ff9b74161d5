// Korean texts of the sidebar and navigation.
import type { NamespaceTexts } from '../en-US';

export const nav: NamespaceTexts<'nav'> = {
  'nav.personalSkills': '개인 공간',
  'nav.teamSkills': '팀 공간',
  'nav.scope': '도구와 프로젝트 전환',
  'nav.agents': '도구',
  'nav.projects': '프로젝트',
  'nav.globalScope': '전역',
  'nav.newWorkspace': '새 공간',
  'nav.cloudSection': '클라우드',
  'nav.localSection': '로컬',
  'nav.creatorBadge': '서클',
  'nav.addProject': '프로젝트 추가',
  'nav.settings': '설정',
  'nav.collapse': '접기',
  'nav.collapseTooltip': '내용이 없는 목록 숨기기',
  'nav.expand': '펼치기',
  'nav.expandTooltip': '모든 도구 목록 펼치기',
};
