// Simplified Chinese texts of shared failure texts.
import type { NamespaceTexts } from '../en-US';

export const errors: NamespaceTexts<'errors'> = {
  'errors.network': '无法连接云端服务，请检查网络后重试。',
  'errors.desktopOnly': '此功能仅在 Velmor 桌面应用中可用，请在应用中打开。',
  'errors.timeout': '请求超时，请检查网络后重试。',
};
