// Japanese texts of the window buttons.
import type { NamespaceTexts } from '../en-US';

export const windowTitlebar: NamespaceTexts<'windowTitlebar'> = {
  'windowTitlebar.minimize': '最小化',
  'windowTitlebar.maximize': '最大化',
  'windowTitlebar.close': '閉じる',
};
