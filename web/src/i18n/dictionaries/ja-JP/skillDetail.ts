// Japanese texts of the skill detail page.
import type { NamespaceTexts } from '../en-US';

export const skillDetail: NamespaceTexts<'skillDetail'> = {
  'skillDetail.back': '戻る',
  'skillDetail.overview': '概要',
  'skillDetail.files': 'ファイル',
  'skillDetail.versions': 'バージョン',
  'skillDetail.fileCount': '全 {count} 件のファイル',
  'skillDetail.publishToTeam': 'チームに公開',
  'skillDetail.removeWorkspace': 'スペースから削除',
  'skillDetail.unbind': '関連付けを解除',
  'skillDetail.unbindConfirmDescription':
    'このアカウントからクラウドスキルへの帰属のみを削除します。このデバイス上のスキルとそのインストールはそのまま残り、スキルはローカルのみになります。もう一度アップロードすると再び関連付けられます。',
  'skillDetail.unbindSuccess': '{name} の関連付けを解除しました',
  'skillDetail.unbindFailed': '関連付けを解除できませんでした。もう一度お試しください。',
  'skillDetail.cloudMissing': 'クラウドにありません',
  'skillDetail.versionCurrent': '現在',
  'skillDetail.switchVersion': 'このバージョンに切り替え',
  'skillDetail.versionNotesEmpty': '変更内容の説明はありません',
  'skillDetail.versionAuthor': '{name} が提出',
  'skillDetail.removeLocalDeploymentsTitle': 'ローカルのデプロイを削除しますか？',
  'skillDetail.removeLocalDeploymentsDescription':
    'このスキルは、このデバイスの {count} 件のツール／プロジェクトにまだインストールされています。削除するとローカルのインストール記録がすべて削除されますが、スキルのファイルは残ります。',
  'skillDetail.removeLocalDeploymentsConfirm': 'デプロイを削除',
  'skillDetail.removeLocalDeploymentsKeep': 'デプロイを残す',
  'skillDetail.fileAdded': '追加',
  'skillDetail.fileModified': '変更',
  'skillDetail.fileDeleted': '削除',
  'skillDetail.changeSummary': '· {count} 件の変更',
  'skillDetail.deletedPreviewHint': 'このファイルはローカルで削除されました。提出すると、クラウドのバージョンからも削除されます。',
};
