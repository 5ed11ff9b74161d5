// Simplified Chinese texts of application update notices.
import type { NamespaceTexts } from '../en-US';

export const updates: NamespaceTexts<'updates'> = {
  'updates.availableTitle': 'Velmor v{version} 已发布',
  'updates.availableBody': '有新版本可用。可在设置中查看更新说明，或前往官网手动下载。',
  'updates.installFailed': '无法开始升级，请手动退出应用后重新打开。',
  'updates.readyBarText': '新版本 v{version} 已就绪',
  'updates.releaseNotesTitle': 'Velmor v{version} 更新内容',
  'updates.viewReleaseNotes': '更新说明',
  'updates.dismissReleaseNotes': '关闭',
  'updates.upgradeNow': '重启并升级',
};
