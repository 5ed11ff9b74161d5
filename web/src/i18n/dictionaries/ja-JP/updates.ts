// Japanese texts of application update notices.
import type { NamespaceTexts } from '../en-US';

export const updates: NamespaceTexts<'updates'> = {
  'updates.availableTitle': 'Velmor v{version} が利用可能です',
  'updates.availableBody': '新しいバージョンが利用可能です。設定でリリースノートを確認するか、公式ページから手動でダウンロードしてください。',
  'updates.installFailed': 'アップグレードを開始できませんでした。アプリを手動で終了してから、もう一度開いてください。',
  'updates.readyBarText': '新しいバージョン v{version} の準備ができました',
  'updates.releaseNotesTitle': 'Velmor v{version} の新機能',
  'updates.viewReleaseNotes': 'リリースノート',
  'updates.dismissReleaseNotes': '閉じる',
  'updates.upgradeNow': '再起動してアップグレード',
};
