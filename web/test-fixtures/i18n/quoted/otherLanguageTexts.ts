// Texts that the screens depend on word for word: failures, confirmations, warnings, partial
// results and content review notices, with the labels and titles the screens name. They are
// written out here, outside the interface's sources, so that a changed dictionary text fails the
// catalogue test and the copy never reaches the built interface.
import type { TextKey } from '../../../src/i18n/dictionaries';

// Simplified Chinese texts: the shared failures, picture errors, the start-at-login note and the install link.
export const chineseTexts: Readonly<Partial<Record<TextKey, string>>> = {
  'app.title': 'Velmor',
  'common.imageTypeError': '仅支持 PNG / JPG / WebP 格式图片',
  'common.imageSourceTooLarge': '原始图片不能超过 1MB',
  'common.imageDimensionsTooLarge': '图片尺寸不能超过 2048 × 2048',
  'common.imageProcessFailed': '图片处理失败，请选择其他图片。',
  'common.imageOutputTooLarge': '图片压缩后仍超过 500KB，请选择内容更简单的图片',
  'errors.network': '无法连接云端服务，请检查网络后重试。',
  'errors.desktopOnly': '此功能仅在 Velmor 桌面应用中可用，请在应用中打开。',
  'errors.timeout': '请求超时，请检查网络后重试。',
  'scan.watcherFailed': '目录自动监听未能启动，仍可使用手动刷新。',
  'scan.failed': '扫描失败，请稍后重试。',
  'settings.autoStartDescription': '登录系统后自动启动Velmor',
  'deviceSkills.installShareText': 'Velmor技能「{name}」安装链接（复制给 AI 助手即可安装）：\n{url}',
};

// Japanese texts: the product name.
export const japaneseTexts: Readonly<Partial<Record<TextKey, string>>> = {
  'app.title': 'Velmor',
};

// Korean texts: the product name.
export const koreanTexts: Readonly<Partial<Record<TextKey, string>>> = {
  'app.title': 'Velmor',
};
