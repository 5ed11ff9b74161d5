// Japanese texts of the sign-in dialog.
import type { NamespaceTexts } from '../en-US';

export const authDialog: NamespaceTexts<'authDialog'> = {
  'authDialog.accountTrigger': 'サインイン',
  'authDialog.emailLogin': 'メールでサインイン',
  'authDialog.smsLogin': 'SMS でサインイン',
  'authDialog.emailPlaceholder': 'メールアドレスを入力',
  'authDialog.phonePlaceholder': '電話番号を入力',
  'authDialog.phoneDial': '国・地域番号',
  'authDialog.codePlaceholder': '6 桁の認証コード',
  'authDialog.loginNow': '今すぐサインイン',
  'authDialog.githubLogin': 'GitHub でサインイン',
  'authDialog.agreementPrefix': 'サインインすると、次に同意したものとみなされます：',
  'authDialog.terms': 'Velmor 利用規約',
  'authDialog.agreementJoiner': 'および',
  'authDialog.privacy': 'プライバシーポリシー',
  'authDialog.bannerHeading': 'チームの新しい仲間',
  'authDialog.bannerDescription': 'チームのスキルを 1 か所にまとめ、ワンクリックですべての AI ツールにインストールできます。',
  'authDialog.mockTeamDev': '開発グループ 1',
  'authDialog.mockTeamDesign': 'デザインチーム',
};
