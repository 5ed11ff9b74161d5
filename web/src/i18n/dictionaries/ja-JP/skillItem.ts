// Japanese texts of a skill without description.
import type { NamespaceTexts } from '../en-US';

export const skillItem: NamespaceTexts<'skillItem'> = {
  'skillItem.noDescription': 'このスキルには説明がありません。',
};
