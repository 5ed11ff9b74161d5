// Simplified Chinese texts of the sign-in dialog.
import type { NamespaceTexts } from '../en-US';

export const authDialog: NamespaceTexts<'authDialog'> = {
  'authDialog.accountTrigger': '登录',
  'authDialog.emailLogin': '邮箱登录',
  'authDialog.smsLogin': '短信登录',
  'authDialog.emailPlaceholder': '请输入邮箱地址',
  'authDialog.phonePlaceholder': '请输入手机号',
  'authDialog.phoneDial': '国家或地区区号',
  'authDialog.codePlaceholder': '6 位验证码',
  'authDialog.loginNow': '立即登录',
  'authDialog.githubLogin': '使用 GitHub 登录',
  'authDialog.agreementPrefix': '登录即表示你同意',
  'authDialog.terms': 'Velmor 服务条款',
  'authDialog.agreementJoiner': '和',
  'authDialog.privacy': '隐私政策',
  'authDialog.bannerHeading': '团队的新伙伴',
  'authDialog.bannerDescription': '把团队的技能集中在一处，一键安装到每个 AI 工具。',
  'authDialog.mockTeamDev': '开发一组',
  'authDialog.mockTeamDesign': '设计团队',
};
