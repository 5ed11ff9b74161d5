// Japanese texts of texts shared by the skill pages.
import type { NamespaceTexts } from '../en-US';

export const skills: NamespaceTexts<'skills'> = {
  'skills.similarConflictTitle': '類似したスキルが見つかりました',
  'skills.similarConflictDescription':
    'ローカルのスキル「{localName}」は、個人スペースの「{cloudName}」と同じかもしれません。続行方法を選択してください。',
  'skills.similarConflictReasonExactContent': 'スキルの内容が同一です',
  'skills.similarConflictReasonSameSlug': 'スキルの識別子が一致しています',
  'skills.similarConflictReasonSameName': 'スキル名が一致しています',
  'skills.viewSimilar': '類似スキルを表示',
  'skills.overwriteExisting': '既存のスキルを上書き',
  'skills.createNew': '新しいスキルを作成',
  'skills.overwriteKeepsHistory':
    '上書きすると既存の履歴は保持されます。内容が変わっていれば新しいバージョンになり、同じ内容なら既存のバージョンに関連付けられます。新規作成すると、別のクラウドスキルが作られます。',
  'skills.workspaceUnavailable': '個人スペースの準備ができていません。少し待ってからもう一度お試しください。',
  'skills.prepareUploadFailed': 'アップロード用のマニフェストを準備できませんでした',
  'skills.loadDetailFailed': 'スキルの詳細を読み込めませんでした',
  'skills.cloudSkillMissing': '関連付けられたクラウドスキルは存在しません',
  'skills.uploadFailed': 'スキルをアップロードできませんでした',
  'skills.globalScanning': 'グローバルスキルをスキャンしています…',
  'skills.globalScanAdded': 'グローバルスキャンが完了しました。新しいスキルが {count} 件見つかりました。',
  'skills.globalScanRemoved': 'グローバルスキャンが完了しました。{count} 件のスキルが削除されました。',
  'skills.viewDetails': '詳細を表示',
  'skills.noMatches': '一致するスキルはありません',
  'skills.installedLabel': 'インストール済み',
  'skills.installedMoreLabel': '残りのインストール先を表示',
  'skills.addInstallTargetLabel': 'ほかのツールやプロジェクトにインストール',
  'skills.removeDeploymentTooltip': '{name} へのデプロイを削除',
  'skills.removeDeploymentSuccess': '{name} へのデプロイを削除しました。',
  'skills.removeDeploymentFailed': 'デプロイを削除できませんでした。しばらくしてからもう一度お試しください。',
};
