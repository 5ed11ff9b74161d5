// Simplified Chinese texts (the default language), one file per namespace.
import type { Dictionary } from '../en-US';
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

export const zhCN: Dictionary = {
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
