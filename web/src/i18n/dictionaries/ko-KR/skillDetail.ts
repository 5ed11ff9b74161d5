// Korean texts of the skill detail page.
import type { NamespaceTexts } from '../en-US';

export const skillDetail: NamespaceTexts<'skillDetail'> = {
  'skillDetail.back': '뒤로',
  'skillDetail.overview': '개요',
  'skillDetail.files': '파일',
  'skillDetail.versions': '버전',
  'skillDetail.fileCount': '총 파일 {count}개',
  'skillDetail.publishToTeam': '팀에 게시',
  'skillDetail.removeWorkspace': '공간에서 제거',
  'skillDetail.unbind': '연결 해제',
  'skillDetail.unbindConfirmDescription':
    '이 계정이 클라우드 스킬을 가리키는 소속 연결만 제거합니다. 이 기기의 스킬과 설치는 그대로 남고, 스킬은 로컬 전용이 되며 다시 업로드하면 다시 연결할 수 있습니다.',
  'skillDetail.unbindSuccess': '{name} 연결을 해제했습니다',
  'skillDetail.unbindFailed': '연결을 해제하지 못했습니다. 다시 시도해 주세요.',
  'skillDetail.cloudMissing': '클라우드에 없음',
  'skillDetail.versionCurrent': '현재',
  'skillDetail.switchVersion': '이 버전으로 전환',
  'skillDetail.versionNotesEmpty': '변경 사항 설명이 없습니다',
  'skillDetail.versionAuthor': '{name} 님이 제출',
  'skillDetail.removeLocalDeploymentsTitle': '로컬 배포를 제거할까요?',
  'skillDetail.removeLocalDeploymentsDescription':
    '이 스킬은 아직 이 기기의 도구/프로젝트 {count}곳에 설치되어 있습니다. 제거하면 로컬 설치 기록이 모두 삭제되지만 스킬 파일은 남습니다.',
  'skillDetail.removeLocalDeploymentsConfirm': '배포 제거',
  'skillDetail.removeLocalDeploymentsKeep': '배포 유지',
  'skillDetail.fileAdded': '추가됨',
  'skillDetail.fileModified': '수정됨',
  'skillDetail.fileDeleted': '삭제됨',
  'skillDetail.changeSummary': '· 변경 {count}건',
  'skillDetail.deletedPreviewHint': '이 파일은 로컬에서 삭제되었습니다. 제출하면 클라우드 버전에서도 제거됩니다.',
};
