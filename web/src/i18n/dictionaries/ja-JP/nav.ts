// Japanese texts of the sidebar and navigation.
import type { NamespaceTexts } from '../en-US';

export const nav: NamespaceTexts<'nav'> = {
  'nav.personalSkills': '個人スペース',
  'nav.teamSkills': 'チームスペース',
  'nav.scope': 'ツールとプロジェクトを切り替え',
  'nav.agents': 'ツール',
  'nav.projects': 'プロジェクト',
  'nav.globalScope': 'グローバル',
  'nav.newWorkspace': '新しいスペース',
  'nav.cloudSection': 'クラウド',
  'nav.localSection': 'ローカル',
  'nav.creatorBadge': 'サークル',
  'nav.addProject': 'プロジェクトを追加',
  'nav.settings': '設定',
  'nav.collapse': '折りたたむ',
  'nav.collapseTooltip': '内容のないリストを隠す',
  'nav.expand': '展開',
  'nav.expandTooltip': 'すべてのツールリストを展開',
};
