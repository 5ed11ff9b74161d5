// The dialogs of the team space page: the skill detail, the install dialog with its overwrite
// question, the removal from the space and, after it, the question about local deployments.
import { useCallback, useEffect } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { downloadBlob } from '../../cloud/contentEndpoints';
import type { CloudWorkspace } from '../../cloud/records';
import { CloudInstallDialogs } from '../../dialogs/cloud-install/CloudInstallDialogs';
import type { AgentInstallTarget } from '../../dialogs/cloud-install/installTargets';
import type { CloudSkillInstall } from '../../dialogs/cloud-install/useCloudSkillInstall';
import type { ManifestFile } from '../../host/records/manifestRecords';
import { useI18n } from '../../i18n/useI18n';
import { PromptDialog } from '../../kit/PromptDialog';
import { useToast } from '../../kit/toastContext';
import type { InstallTarget } from '../../skills/InstallTargetChips';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { type CleanupOutcome, type RemovalOutcome, useDeploymentCleanup, useWorkspaceSkillRemoval } from '../personal-skills/cloudSkillActions';
import type { CloudSkillRecord } from '../personal-skills/cloudSkillRecords';
import type { CloudSkillDeployments } from '../personal-skills/deploymentsByCloudSkill';
import { removingKeyOf } from '../personal-skills/useTargetRemoval';
import { quietScan } from '../device-skills/useScan';
import { SkillDetailPage } from '../skill-detail/SkillDetailPage';
import { useCloudSkillDetail } from '../skill-detail/useCloudSkillDetail';
import { canManageSpace } from './teamSkillRules';

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);

export interface TeamDialogsHostProps {
  userId: string;
  space: CloudWorkspace | null;
  records: readonly CloudSkillRecord[];
  deployments: ReadonlyMap<string, CloudSkillDeployments>;
  openRecord: CloudSkillRecord | null;
  onCloseDetail: () => void;
  install: CloudSkillInstall;
  targets: readonly AgentInstallTarget[];
  targetsOf: (record: CloudSkillRecord) => readonly InstallTarget[];
  targetRemoval: { removingKey: string | null; remove: (cloudSkillId: string, target: InstallTarget) => Promise<void> };
  share: (record: CloudSkillRecord) => Promise<void>;
  refresh: () => Promise<void>;
}

export function TeamDialogsHost(props: TeamDialogsHostProps) {
  const { userId, space, records, deployments, openRecord, onCloseDetail, install, targets, targetsOf, targetRemoval, share, refresh } = props;
  const { t } = useI18n();
  const { showToast } = useToast();
  const spaceId = space?.id ?? null;

  const onDetailFailed = useCallback(
    (failure: unknown) => showToast(sanitizeError(failure, t('skills.loadDetailFailed'), t), 'error'),
    [showToast, t],
  );
  const detail = useCloudSkillDetail(onDetailFailed);
  const { open: openDetail, close: closeDetail } = detail;
  useEffect(() => {
    if (openRecord === null) closeDetail();
    else void openDetail(openRecord, spaceId);
  }, [openRecord, spaceId, openDetail, closeDetail]);

  const onRemoved = useCallback(
    (outcome: RemovalOutcome) => {
      if (outcome.kind === 'success') showToast(t('teamSkills.removeSuccess', { count: outcome.count }), 'success');
      else showToast(sanitizeError(outcome.error, t('personalSkills.removeFailed'), t), 'error');
    },
    [showToast, t],
  );
  const removal = useWorkspaceSkillRemoval(spaceId, refresh, onRemoved);
  const onCleanup = useCallback(
    (outcome: CleanupOutcome) => {
      if (outcome.kind === 'success') showToast(t('skillDetail.unbindSuccess', { name: outcome.name }), 'success');
      else showToast(sanitizeError(outcome.error, t('skillDetail.unbindFailed'), t), 'error');
    },
    [showToast, t],
  );
  const reloadLibrary = useCallback(() => {
    void quietScan({ afterCurrent: true }).catch(() => undefined);
    void useLibraryStore.getState().refreshLibraryViews(userId);
  }, [userId]);
  const cleanup = useDeploymentCleanup(userId, deployments, onCleanup, reloadLibrary);

  // Owners and admins remove any skill; everyone else only the skills they created.
  const mayRemove = (record: CloudSkillRecord) => canManageSpace(space?.role) || record.skill.createdByUserId === userId;
  const removingRecord = records.find((record) => record.skill.id === removal.pending[0]);
  const confirmRemoval = async () => {
    const record = removingRecord;
    if (await removal.remove()) {
      if (record !== undefined && openRecord?.skill.id === record.skill.id) onCloseDetail();
      if (record !== undefined) cleanup.requestAfterRemoval(record.skill.id, record.skill.name);
    }
  };

  return (
    <>
      {openRecord !== null && space !== null && (
        <SkillDetailPage
          context="cloud"
          detail={detail.detail}
          fileReader={readBlob}
          workspaceId={space.id}
          workspaceType={space.workspaceType ?? 'team'}
          iconWorkspaceId={space.id}
          iconSkillId={openRecord.skill.id}
          installTargets={targetsOf(openRecord)}
          removingTargetKey={removingKeyOf(targetRemoval.removingKey, openRecord.skill.id)}
          onRemoveTarget={(target) => void targetRemoval.remove(openRecord.skill.id, target)}
          onAddTarget={() => install.open(openRecord)}
          onShare={() => void share(openRecord)}
          onRemoveFromWorkspace={mayRemove(openRecord) ? () => removal.open(openRecord.skill.id) : undefined}
          onClose={onCloseDetail}
        />
      )}
      <CloudInstallDialogs install={install} targets={targets} texts="teamSkills" showFolders />
      <PromptDialog
        open={removal.pending.length > 0}
        title={t('teamSkills.removeTitle')}
        description={t('teamSkills.removeDescription', { count: removal.pending.length })}
        cancelLabel={t('personalSkills.cancel')}
        confirmLabel={t('teamSkills.confirmRemove')}
        confirmVariant="danger"
        busy={removal.removing}
        onClose={removal.close}
        onConfirm={() => void confirmRemoval()}
      />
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
    </>
  );
}
