// Simplified Chinese texts of the skill detail page.
import type { NamespaceTexts } from '../en-US';

export const skillDetail: NamespaceTexts<'skillDetail'> = {
  'skillDetail.back': '返回',
  'skillDetail.overview': '概览',
  'skillDetail.files': '文件',
  'skillDetail.versions': '版本',
  'skillDetail.fileCount': '共 {count} 个文件',
  'skillDetail.publishToTeam': '发布到团队',
  'skillDetail.removeWorkspace': '从空间移除',
  'skillDetail.unbind': '解除关联',
  'skillDetail.unbindConfirmDescription': '仅移除此账号指向该云端技能的归属关联。本设备上的技能及其安装都会保留；技能将变为仅本地，可重新上传以再次关联。',
  'skillDetail.unbindSuccess': '已解除 {name} 的关联',
  'skillDetail.unbindFailed': '解除关联失败，请重试。',
  'skillDetail.cloudMissing': '云端已缺失',
  'skillDetail.versionCurrent': '当前',
  'skillDetail.switchVersion': '切换到此版本',
  'skillDetail.versionNotesEmpty': '未填写变更说明',
  'skillDetail.versionAuthor': '由 {name} 提交',
  'skillDetail.removeLocalDeploymentsTitle': '移除本地部署？',
  'skillDetail.removeLocalDeploymentsDescription':
    '该技能仍安装在本设备的 {count} 个工具/项目中。移除会删除所有本地安装记录，技能文件会保留。',
  'skillDetail.removeLocalDeploymentsConfirm': '移除部署',
  'skillDetail.removeLocalDeploymentsKeep': '保留部署',
  'skillDetail.fileAdded': '新增',
  'skillDetail.fileModified': '已修改',
  'skillDetail.fileDeleted': '已删除',
  'skillDetail.changeSummary': '· {count} 处变更',
  'skillDetail.deletedPreviewHint': '该文件已在本地删除，提交后也会从云端版本中移除。',
};
