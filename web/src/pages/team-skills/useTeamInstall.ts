// The team page's install flow: one target per skill folder of every detected tool, the shared
// install hook with the current space, a normal rescan afterwards and the outcome toasts.
import { useCallback, useMemo } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import type { CloudWorkspace } from '../../cloud/records';
import { agentInstallTargets } from '../../dialogs/cloud-install/installTargets';
import type { InstallOutcome } from '../../dialogs/cloud-install/installOutcome';
import { useCloudSkillInstall } from '../../dialogs/cloud-install/useCloudSkillInstall';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useAgentStore } from '../../stores/useAgentStore';
import { useScan } from '../device-skills/useScan';

export function useTeamInstall(ownerUserId: string | null, space: CloudWorkspace | null, refresh: () => Promise<unknown> | void) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const { runScan } = useScan();
  const agents = useAgentStore((state) => state.detectedAgents);
  const targets = useMemo(() => agentInstallTargets(agents, true), [agents]);
  const onOutcome = useCallback(
    (outcome: InstallOutcome) => {
      if (outcome.kind === 'success') showToast(t('teamSkills.installSuccess', { name: outcome.name }), 'success');
      else if (outcome.kind === 'partial') showToast(t('teamSkills.installPartial', { success: outcome.success, failed: outcome.failed }), 'warning');
      else showToast(sanitizeError(outcome.error, t('teamSkills.installFailed'), t), 'error');
    },
    [showToast, t],
  );
  const rescan = useCallback(() => runScan(), [runScan]);
  const install = useCloudSkillInstall({
    ownerUserId,
    workspaceId: space?.id ?? null,
    workspaceType: space?.workspaceType ?? 'team',
    targets,
    deviceName: t('teamSkills.currentDevice'),
    rescan,
    refresh,
    unavailableText: t('skills.workspaceUnavailable'),
    onOutcome,
  });
  return { install, targets };
}
