// What the personal and the team space pages show alike: the outcome toasts of sharing, removing
// an installed target, the removal from a space and the clean-up after it; where this user's library
// has the space's skills installed; the installed-target chips of a card; the clean-up question.
import { useCallback, useEffect, useMemo } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { useI18n } from '../../i18n/useI18n';
import { PromptDialog } from '../../kit/PromptDialog';
import { useToast } from '../../kit/toastContext';
import type { InstallTarget } from '../../skills/InstallTargetChips';
import { type ActionsMenuItem, SkillActionsMenu } from '../../skills/SkillActionsMenu';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { CleanupOutcome, RemovalOutcome, ShareOutcome, useDeploymentCleanup, useWorkspaceSkillRemoval } from './cloudSkillActions';
import { CloudSkillCard } from './CloudSkillCard';
import { CloudSkillTargets } from './CloudSkillTargets';
import type { CloudSkillRecord } from './cloudSkillRecords';
import { deploymentsByCloudSkill } from './deploymentsByCloudSkill';
import { removingKeyOf, type TargetRemovalOutcome } from './useTargetRemoval';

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
      // Removal from a space, in the page's own words for a success.
      onRemoved: Object.fromEntries(
        (['personalSkills', 'teamSkills'] as const).map((texts) => [
          texts,
          (outcome: RemovalOutcome) => {
            if (outcome.kind === 'success') showToast(t(`${texts}.removeSuccess`, { count: outcome.count }), 'success');
            else showToast(sanitizeError(outcome.error, t('personalSkills.removeFailed'), t), 'error');
          },
        ]),
      ) as Record<'personalSkills' | 'teamSkills', (outcome: RemovalOutcome) => void>,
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

export interface SpaceSkillCardProps {
  record: CloudSkillRecord;
  workspaceId: string;
  menuLabel: string;
  menuItems: readonly ActionsMenuItem[];
  badge?: string;
  // Where the skill is installed on this device, and the page's removal of one such target.
  targets: readonly InstallTarget[];
  targetRemoval: { removingKey: string | null; remove: (cloudSkillId: string, target: InstallTarget) => Promise<void> };
  onOpen: () => void;
  onAdd: () => void;
}

// A cloud skill's card with its actions menu and its installed-target chips.
export function SpaceSkillCard({ record, workspaceId, menuLabel, menuItems, badge, targets, targetRemoval, onOpen, onAdd }: SpaceSkillCardProps) {
  const { t } = useI18n();
  const id = record.skill.id;
  return (
    <CloudSkillCard
      record={record}
      workspaceId={workspaceId}
      badge={badge}
      actions={<SkillActionsMenu label={menuLabel} items={menuItems} />}
      openLabel={t('skills.viewDetails')}
      onOpenDetail={onOpen}
      footer={
        <CloudSkillTargets
          targets={targets}
          removingKey={removingKeyOf(targetRemoval.removingKey, id)}
          onRemove={(target) => void targetRemoval.remove(id, target)}
          onAdd={onAdd}
        />
      }
    />
  );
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
