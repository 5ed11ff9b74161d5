// The personal page's install flow: this computer's agent targets, the shared install hook with
// the personal space, the removal of single installations, and the toasts of their outcomes.
import { useCallback, useMemo } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { agentInstallTargets } from '../../dialogs/cloud-install/installTargets';
import type { InstallOutcome } from '../../dialogs/cloud-install/installOutcome';
import { useCloudSkillInstall } from '../../dialogs/cloud-install/useCloudSkillInstall';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useAgentStore } from '../../stores/useAgentStore';
import type { CloudSkillDeployments } from './deploymentsByCloudSkill';
import { type TargetRemovalOutcome, useTargetRemoval } from './useTargetRemoval';

export function usePersonalInstall(
  ownerUserId: string | null,
  workspaceId: string | null,
  deployments: ReadonlyMap<string, CloudSkillDeployments>,
  rescan: () => Promise<unknown>,
  refresh: () => Promise<unknown> | void,
) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const agents = useAgentStore((state) => state.detectedAgents);
  const targets = useMemo(() => agentInstallTargets(agents), [agents]);
  const onOutcome = useCallback(
    (outcome: InstallOutcome) => {
      if (outcome.kind === 'success') showToast(t('personalSkills.installSuccess', { name: outcome.name }), 'success');
      else if (outcome.kind === 'partial') showToast(t('personalSkills.installPartial', { success: outcome.success, failed: outcome.failed }), 'warning');
      else showToast(sanitizeError(outcome.error, t('personalSkills.installFailed'), t), 'error');
    },
    [showToast, t],
  );
  const onScanFailed = useCallback(() => showToast(t('scan.failed'), 'error'), [showToast, t]);
  const install = useCloudSkillInstall({
    ownerUserId,
    workspaceId,
    workspaceType: 'personal',
    targets,
    deviceName: t('personalSkills.currentDevice'),
    rescan,
    refresh,
    unavailableText: t('skills.workspaceUnavailable'),
    onOutcome,
    onScanFailed,
  });
  const onTargetRemoved = useCallback(
    (outcome: TargetRemovalOutcome) => {
      if (outcome.kind === 'success') showToast(t('skills.removeDeploymentSuccess', { name: outcome.name }), 'success');
      else showToast(sanitizeError(outcome.error, t('skills.removeDeploymentFailed'), t), 'error');
    },
    [showToast, t],
  );
  const targetRemoval = useTargetRemoval(deployments, rescan, onTargetRemoved);
  return { install, targets, targetRemoval };
}
