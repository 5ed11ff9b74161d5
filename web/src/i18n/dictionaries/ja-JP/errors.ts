// Japanese texts of shared failure texts.
import type { NamespaceTexts } from '../en-US';

export const errors: NamespaceTexts<'errors'> = {
  'errors.network': 'クラウドサービスに接続できません。ネットワークを確認してから、もう一度お試しください。',
  'errors.desktopOnly': 'この機能は Velmor デスクトップアプリでのみ利用できます。',
  'errors.timeout': 'リクエストがタイムアウトしました。ネットワークを確認してから、もう一度お試しください。',
};
