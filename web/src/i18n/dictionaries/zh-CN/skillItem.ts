// Simplified Chinese texts of a skill without description.
import type { NamespaceTexts } from '../en-US';

export const skillItem: NamespaceTexts<'skillItem'> = {
  'skillItem.noDescription': '该技能暂无描述。',
};
