// English texts, one file per namespace. This dictionary is the reference: its keys type every
// lookup, and every other language must hold exactly the same keys.
import { app } from './app';
import { authDialog } from './authDialog';
import { common } from './common';
import { deviceSkills } from './deviceSkills';
import { errors } from './errors';
import { nav } from './nav';
import { personalSkills } from './personalSkills';
import { profile } from './profile';
import { scan } from './scan';
import { settings } from './settings';
import { skillDetail } from './skillDetail';
import { skillItem } from './skillItem';
import { skills } from './skills';
import { teamSkills } from './teamSkills';
import { updates } from './updates';
import { windowTitlebar } from './windowTitlebar';

export const enUS = {
  ...app,
  ...common,
  ...nav,
  ...windowTitlebar,
  ...errors,
  ...scan,
  ...authDialog,
  ...profile,
  ...settings,
  ...updates,
  ...skillItem,
  ...skills,
  ...skillDetail,
  ...deviceSkills,
  ...personalSkills,
  ...teamSkills,
};

export type TextKey = keyof typeof enUS;
export type Dictionary = Record<TextKey, string>;

// The texts of one namespace: NamespaceTexts<'deviceSkills'> holds every "deviceSkills." key.
export type NamespaceTexts<N extends string> = {
  [K in TextKey as K extends `${N}.${string}` ? K : never]: string;
};
