// Simplified Chinese texts of the sidebar and navigation.
import type { NamespaceTexts } from '../en-US';

export const nav: NamespaceTexts<'nav'> = {
  'nav.personalSkills': '个人空间',
  'nav.teamSkills': '团队空间',
  'nav.scope': '切换工具与项目',
  'nav.agents': '工具',
  'nav.projects': '项目',
  'nav.globalScope': '全局',
  'nav.newWorkspace': '新建空间',
  'nav.cloudSection': '云端',
  'nav.localSection': '本地',
  'nav.creatorBadge': '圈子',
  'nav.addProject': '添加项目',
  'nav.settings': '设置',
  'nav.collapse': '收起',
  'nav.collapseTooltip': '隐藏没有内容的列表',
  'nav.expand': '展开',
  'nav.expandTooltip': '展开全部工具列表',
};
