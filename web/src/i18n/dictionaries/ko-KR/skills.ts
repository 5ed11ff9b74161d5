// Korean texts of texts shared by the skill pages.
import type { NamespaceTexts } from '../en-US';

export const skills: NamespaceTexts<'skills'> = {
  'skills.similarConflictTitle': '비슷한 스킬을 찾았습니다',
  'skills.similarConflictDescription':
    "로컬 스킬 '{localName}'이(가) 개인 공간의 '{cloudName}'과(와) 같을 수 있습니다. 진행 방법을 선택하세요.",
  'skills.similarConflictReasonExactContent': '스킬 내용이 동일합니다',
  'skills.similarConflictReasonSameSlug': '스킬 식별자가 일치합니다',
  'skills.similarConflictReasonSameName': '스킬 이름이 일치합니다',
  'skills.viewSimilar': '비슷한 스킬 보기',
  'skills.overwriteExisting': '기존 스킬 덮어쓰기',
  'skills.createNew': '새 스킬 만들기',
  'skills.overwriteKeepsHistory':
    '덮어쓰기는 기존 기록을 유지합니다. 내용이 바뀌면 새 버전이 되고, 내용이 같으면 기존 버전에 연결됩니다. 새로 만들기는 별도의 클라우드 스킬을 만듭니다.',
  'skills.workspaceUnavailable': '개인 공간이 아직 준비되지 않았습니다. 잠시 후 다시 시도해 주세요.',
  'skills.prepareUploadFailed': '업로드 매니페스트를 준비하지 못했습니다',
  'skills.loadDetailFailed': '스킬 세부 정보를 불러오지 못했습니다',
  'skills.cloudSkillMissing': '연결된 클라우드 스킬이 더 이상 없습니다',
  'skills.uploadFailed': '스킬 업로드에 실패했습니다',
  'skills.globalScanning': '전역 스킬 스캔 중…',
  'skills.globalScanAdded': '전역 스캔을 완료했습니다. 새 스킬 {count}개를 찾았습니다.',
  'skills.globalScanRemoved': '전역 스캔을 완료했습니다. 스킬 {count}개가 제거되었습니다.',
  'skills.viewDetails': '세부 정보 보기',
  'skills.noMatches': '일치하는 스킬이 없습니다',
  'skills.installedLabel': '설치됨',
  'skills.installedMoreLabel': '나머지 설치 위치 보기',
  'skills.addInstallTargetLabel': '더 많은 도구와 프로젝트에 설치',
  'skills.removeDeploymentTooltip': '{name} 배포 제거',
  'skills.removeDeploymentSuccess': '{name} 배포를 제거했습니다.',
  'skills.removeDeploymentFailed': '배포를 제거하지 못했습니다. 잠시 후 다시 시도해 주세요.',
};
