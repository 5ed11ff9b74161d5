// Korean texts of a skill without description.
import type { NamespaceTexts } from '../en-US';

export const skillItem: NamespaceTexts<'skillItem'> = {
  'skillItem.noDescription': '이 스킬에는 설명이 없습니다.',
};
