// Korean texts of the sign-in form, verification and account.
import type { NamespaceTexts } from '../en-US';

export const profile: NamespaceTexts<'profile'> = {
  'profile.invalidEmail': '올바른 이메일 주소를 입력해 주세요(예: name@example.com)',
  'profile.invalidPhone': '국가 또는 지역 번호를 포함한 전화번호를 입력해 주세요(예: +821012345678)',
  'profile.invalidVerificationCode': '6자리 인증 코드를 입력해 주세요.',
  'profile.chooseAvatar': '아바타 선택',
  'profile.unifiedLoginTitle': 'Velmor에 로그인',
  'profile.verificationMethod': '인증 방법',
  'profile.phone': '전화번호',
  'profile.verificationCode': '인증 코드',
  'profile.sendCode': '코드 전송',
  'profile.resendCountdown': '{seconds}초 후 재전송',
  'profile.sendCodeFailed': '인증 코드를 보내지 못했습니다. 잠시 후 다시 시도해 주세요.',
  'profile.codeLoginFailed': '인증에 실패했습니다. 코드를 확인한 후 다시 시도해 주세요.',
  'profile.or': '또는',
  'profile.githubWaitingTitle': 'GitHub 인증 대기 중',
  'profile.githubWaitingDescription':
    '브라우저 창이 열렸습니다. GitHub에서 아래 코드를 입력하세요. 인증이 완료되면 Velmor에 자동으로 로그인됩니다.',
  'profile.githubExpired': 'GitHub 인증이 만료되었습니다. 다시 로그인해 주세요.',
  'profile.githubFailed': 'GitHub 로그인이 완료되지 않았습니다. 잠시 후 다시 시도해 주세요.',
  'profile.githubCodeCopied': '복사됨',
  'profile.autoRegistrationNotice': '별도 가입이 필요하지 않습니다. 새 사용자는 인증 후 계정이 자동으로 만들어집니다.',
  'profile.developmentCodeTitle': '개발용 인증 코드',
  'profile.developmentCodeDescription': '서버가 개발 모드입니다. 인증 코드 {code} 자동 입력이 완료되었습니다.',
  'profile.email': '이메일',
  'profile.loginIncomplete': '로그인이 완료되지 않았습니다',
  'profile.verifying': '인증 중…',
};
