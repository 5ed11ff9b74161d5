// Japanese texts.
import type { Dictionary } from './en-US';

export const jaJP: Dictionary = {
  'app.title': 'Velmor',

  'common.closeDialog': 'ダイアログを閉じる',
  'common.justNow': 'たった今',
  'common.notifications': '通知',

  'nav.personalSkills': '個人スペース',
  'nav.teamSkills': 'チームスペース',

  'windowTitlebar.minimize': '最小化',
  'windowTitlebar.maximize': '最大化',
  'windowTitlebar.close': '閉じる',

  'errors.network':
    'クラウドサービスに接続できません。ネットワークを確認してから再試行してください。',
  'errors.desktopOnly': 'この機能は Velmor デスクトップアプリでのみ利用できます。',
  'errors.timeout':
    'リクエストがタイムアウトしました。ネットワークを確認してから再試行してください。',

  'scan.watcherFailed':
    'フォルダーの自動監視を開始できませんでした。手動での更新は引き続き利用できます。',
  'scan.failed': 'スキャンに失敗しました。しばらくしてから再試行してください。',

  'settings.title': '設定',

  'deviceSkills.pageTitle': '現在の機能',
};
