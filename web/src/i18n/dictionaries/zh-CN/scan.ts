// Simplified Chinese texts of scan failures.
import type { NamespaceTexts } from '../en-US';

export const scan: NamespaceTexts<'scan'> = {
  'scan.watcherFailed': '目录自动监听未能启动，仍可使用手动刷新。',
  'scan.failed': '扫描失败，请稍后重试。',
};
