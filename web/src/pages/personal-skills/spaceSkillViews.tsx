// What the personal and the team space pages show alike: the outcome toasts of sharing, removing
// an installed target, the clean-up after a removal and a failed detail; where this user's library
// has the space's skills installed; the installed-target chips of a card; the clean-up question.
import { useCallback, useEffect, useMemo } from 'react';

import { detectPlatform } from '../../app/platform';
import { sanitizeError } from '../../app/sanitizeError';
import { useI18n } from '../../i18n/useI18n';
import { folderPictureUrl } from '../../kit/pictures';
import { PromptDialog } from '../../kit/PromptDialog';
import { useToast } from '../../kit/toastContext';
import { type InstallTarget, InstallTargetChips } from '../../skills/InstallTargetChips';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { CleanupOutcome, ShareOutcome, useDeploymentCleanup, useWorkspaceSkillRemoval } from './cloudSkillActions';
import { deploymentsByCloudSkill } from './deploymentsByCloudSkill';
import type { TargetRemovalOutcome } from './useTargetRemoval';

export function useSpaceSkillToasts() {
  const { t } = useI18n();
  const { showToast } = useToast();
  return useMemo(
    () => ({
      onShared: (outcome: ShareOutcome) => {
        if ('kind' in outcome) showToast(t('deviceSkills.installPromptUnavailable'), 'warning');
        else if (outcome.ok) showToast(t('deviceSkills.installPromptShared'), 'success');
        else if (outcome.stage === 'copy') showToast(t('deviceSkills.installPromptCopyFailed'), 'error');
        else showToast(sanitizeError(outcome.error, t('deviceSkills.installPromptShareFailed'), t), 'error');
      },
      onCleanup: (outcome: CleanupOutcome) => {
        if (outcome.kind === 'success') showToast(t('skillDetail.unbindSuccess', { name: outcome.name }), 'success');
        else showToast(sanitizeError(outcome.error, t('skillDetail.unbindFailed'), t), 'error');
      },
      onTargetRemoved: (outcome: TargetRemovalOutcome) => {
        if (outcome.kind === 'success') showToast(t('skills.removeDeploymentSuccess', { name: outcome.name }), 'success');
        else showToast(sanitizeError(outcome.error, t('skills.removeDeploymentFailed'), t), 'error');
      },
      onDetailFailed: (failure: unknown) => showToast(sanitizeError(failure, t('skills.loadDetailFailed'), t), 'error'),
    }),
    [showToast, t],
  );
}

// The library's deployments per cloud skill, listed afresh for the signed-in user.
export function useSpaceDeployments(userId: string | null) {
  const libraryViews = useLibraryStore((state) => state.libraryViews);
  const deployments = useMemo(() => deploymentsByCloudSkill(libraryViews), [libraryViews]);
  useEffect(() => {
    if (userId !== null) void useLibraryStore.getState().refreshLibraryViews(userId);
  }, [userId]);
  const reloadLibrary = useCallback(() => void useLibraryStore.getState().refreshLibraryViews(userId), [userId]);
  return { deployments, reloadLibrary };
}

export interface CardChipsProps {
  targets: readonly InstallTarget[];
  removingKey: string | null;
  onRemoveTarget: (target: InstallTarget) => void;
  onAdd: () => void;
}

export function CardChips(props: CardChipsProps) {
  const { t } = useI18n();
  const labels = {
    installed: t('skills.installedLabel'),
    more: t('skills.installedMoreLabel'),
    add: t('skills.addInstallTargetLabel'),
    remove: (name: string) => t('skills.removeDeploymentTooltip', { name }),
  };
  return <InstallTargetChips {...props} folderIconUrl={folderPictureUrl(detectPlatform())} labels={labels} />;
}

export function DeploymentCleanupPrompt({ cleanup }: { cleanup: ReturnType<typeof useDeploymentCleanup> }) {
  const { t } = useI18n();
  return (
    <PromptDialog
      open={cleanup.pending !== null}
      title={t('skillDetail.removeLocalDeploymentsTitle')}
      description={t('skillDetail.removeLocalDeploymentsDescription', { count: cleanup.pending?.deploymentCount ?? 0 })}
      cancelLabel={t('skillDetail.removeLocalDeploymentsKeep')}
      confirmLabel={t('skillDetail.removeLocalDeploymentsConfirm')}
      confirmVariant="danger"
      busy={cleanup.busy}
      onClose={() => void cleanup.resolve(false)}
      onConfirm={() => void cleanup.resolve(true)}
    />
  );
}

// The confirmation of removing skills from a space, in the page's own words.
export function SpaceRemovalPrompt(props: {
  texts: 'personalSkills' | 'teamSkills';
  removal: ReturnType<typeof useWorkspaceSkillRemoval>;
  onConfirm: () => void;
}) {
  const { texts, removal, onConfirm } = props;
  const { t } = useI18n();
  return (
    <PromptDialog
      open={removal.pending.length > 0}
      title={t(`${texts}.removeTitle`)}
      description={t(`${texts}.removeDescription`, { count: removal.pending.length })}
      cancelLabel={t('personalSkills.cancel')}
      confirmLabel={t(`${texts}.confirmRemove`)}
      confirmVariant="danger"
      busy={removal.removing}
      onClose={removal.close}
      onConfirm={onConfirm}
    />
  );
}
