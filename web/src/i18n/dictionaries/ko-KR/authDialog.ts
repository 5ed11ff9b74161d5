// Korean texts of the sign-in dialog.
import type { NamespaceTexts } from '../en-US';

export const authDialog: NamespaceTexts<'authDialog'> = {
  'authDialog.accountTrigger': '로그인',
  'authDialog.emailLogin': '이메일 로그인',
  'authDialog.smsLogin': 'SMS 로그인',
  'authDialog.emailPlaceholder': '이메일 주소 입력',
  'authDialog.phonePlaceholder': '전화번호 입력',
  'authDialog.phoneDial': '국가 또는 지역 번호',
  'authDialog.codePlaceholder': '6자리 인증 코드',
  'authDialog.loginNow': '지금 로그인',
  'authDialog.githubLogin': 'GitHub로 로그인',
  'authDialog.agreementPrefix': '로그인하면 다음에 동의하는 것으로 간주됩니다:',
  'authDialog.terms': 'Velmor 서비스 약관',
  'authDialog.agreementJoiner': '및',
  'authDialog.privacy': '개인정보 처리방침',
  'authDialog.bannerHeading': '팀의 새로운 동료',
  'authDialog.bannerDescription': '팀의 스킬을 한곳에 모으고 클릭 한 번으로 모든 AI 도구에 설치하세요.',
  'authDialog.mockTeamDev': '개발 1그룹',
  'authDialog.mockTeamDesign': '디자인 팀',
};
