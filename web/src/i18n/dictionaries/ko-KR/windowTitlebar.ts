// Korean texts of the window buttons.
import type { NamespaceTexts } from '../en-US';

export const windowTitlebar: NamespaceTexts<'windowTitlebar'> = {
  'windowTitlebar.minimize': '최소화',
  'windowTitlebar.maximize': '최대화',
  'windowTitlebar.close': '닫기',
};
