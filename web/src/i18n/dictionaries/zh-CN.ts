// Simplified Chinese texts (the default language).
import type { Dictionary } from './en-US';

export const zhCN: Dictionary = {
  'app.title': 'Velmor',

  'common.closeDialog': '关闭对话框',
  'common.justNow': '刚刚',
  'common.notifications': '通知',

  'nav.personalSkills': '个人空间',
  'nav.teamSkills': '团队空间',

  'windowTitlebar.minimize': '最小化',
  'windowTitlebar.maximize': '最大化',
  'windowTitlebar.close': '关闭',

  'errors.network': '无法连接云端服务，请检查网络后重试。',
  'errors.desktopOnly': '此功能仅在 Velmor 桌面应用中可用，请在应用中打开。',
  'errors.timeout': '请求超时，请检查网络后重试。',

  'scan.watcherFailed': '目录自动监听未能启动，仍可使用手动刷新。',
  'scan.failed': '扫描失败，请稍后重试。',

  'settings.title': '设置',

  'deviceSkills.pageTitle': '当前能力',
};
