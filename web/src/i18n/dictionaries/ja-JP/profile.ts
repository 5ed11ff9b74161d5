// Japanese texts of the sign-in form, verification and account.
import type { NamespaceTexts } from '../en-US';

export const profile: NamespaceTexts<'profile'> = {
  'profile.invalidEmail': '有効なメールアドレスを入力してください（例：name@example.com）',
  'profile.invalidPhone': '国・地域番号付きの電話番号を入力してください（例：+819012345678）',
  'profile.invalidVerificationCode': '6 桁の認証コードを入力してください。',
  'profile.chooseAvatar': 'アバターを選択',
  'profile.unifiedLoginTitle': 'Velmor にサインイン',
  'profile.verificationMethod': '認証方法',
  'profile.phone': '電話番号',
  'profile.verificationCode': '認証コード',
  'profile.sendCode': 'コードを送信',
  'profile.resendCountdown': '{seconds} 秒後に再送信',
  'profile.sendCodeFailed': '認証コードを送信できませんでした。しばらくしてからもう一度お試しください。',
  'profile.codeLoginFailed': '認証に失敗しました。コードを確認してから、もう一度お試しください。',
  'profile.or': 'または',
  'profile.githubWaitingTitle': 'GitHub の認可を待っています',
  'profile.githubWaitingDescription':
    'ブラウザーウィンドウが開きました。GitHub で下のコードを入力してください。認可が完了すると、Velmor に自動的にサインインします。',
  'profile.githubExpired': 'GitHub の認可の有効期限が切れました。もう一度サインインしてください。',
  'profile.githubFailed': 'GitHub でのサインインが完了しませんでした。しばらくしてからもう一度お試しください。',
  'profile.githubCodeCopied': 'コピーしました',
  'profile.autoRegistrationNotice': '個別の登録は不要です。新しいユーザーには認証後に自動でアカウントが作成されます。',
  'profile.developmentCodeTitle': '開発用の認証コード',
  'profile.developmentCodeDescription': 'サーバーは開発モードです。コード {code} を自動入力しました。',
  'profile.email': 'メールアドレス',
  'profile.loginIncomplete': 'サインインが完了していません',
  'profile.verifying': '認証中…',
};
