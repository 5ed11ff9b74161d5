// Japanese texts of scan failures.
import type { NamespaceTexts } from '../en-US';

export const scan: NamespaceTexts<'scan'> = {
  'scan.watcherFailed': 'フォルダーの自動監視を開始できませんでした。手動での更新は引き続き利用できます。',
  'scan.failed': 'スキャンに失敗しました。しばらくしてからもう一度お試しください。',
};
