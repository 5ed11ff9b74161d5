// The texts of the installed-target chips, wherever they are shown.
import type { TranslateFn } from '../i18n/useI18n';
import type { InstallTargetChipsLabels } from './InstallTargetChips';

export function installTargetChipLabels(t: TranslateFn): InstallTargetChipsLabels {
  return {
    installed: t('skills.installedLabel'),
    more: t('skills.installedMoreLabel'),
    add: t('skills.addInstallTargetLabel'),
    remove: (name) => t('skills.removeDeploymentTooltip', { name }),
  };
}
