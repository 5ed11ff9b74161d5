// Simplified Chinese texts of the sign-in form, verification and account.
import type { NamespaceTexts } from '../en-US';

export const profile: NamespaceTexts<'profile'> = {
  'profile.invalidEmail': '请输入有效的邮箱地址，例如 name@example.com',
  'profile.invalidPhone': '请输入带国家或地区区号的手机号，例如 +8613800138000',
  'profile.invalidVerificationCode': '请输入 6 位验证码。',
  'profile.chooseAvatar': '选择头像',
  'profile.unifiedLoginTitle': '登录 Velmor',
  'profile.verificationMethod': '验证方式',
  'profile.phone': '手机号',
  'profile.verificationCode': '验证码',
  'profile.sendCode': '发送验证码',
  'profile.resendCountdown': '{seconds} 秒后重新发送',
  'profile.sendCodeFailed': '验证码发送失败，请稍后重试。',
  'profile.codeLoginFailed': '验证失败，请检查验证码后重试。',
  'profile.or': '或',
  'profile.githubWaitingTitle': '等待 GitHub 授权',
  'profile.githubWaitingDescription': '已打开浏览器窗口。请在 GitHub 上输入下方的代码，授权完成后 Velmor 会自动为你登录。',
  'profile.githubExpired': 'GitHub 授权已过期，请重新登录。',
  'profile.githubFailed': 'GitHub 登录未完成，请稍后重试。',
  'profile.githubCodeCopied': '已复制',
  'profile.autoRegistrationNotice': '无需单独注册，新用户验证后将自动创建账号。',
  'profile.developmentCodeTitle': '开发环境验证码',
  'profile.developmentCodeDescription': '服务器处于开发模式，已自动填入验证码 {code}。',
  'profile.email': '邮箱',
  'profile.loginIncomplete': '登录未完成',
  'profile.verifying': '正在验证…',
};
