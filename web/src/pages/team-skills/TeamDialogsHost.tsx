// The dialogs of the team space page: the skill detail, the install dialog with its overwrite
// question, the removal from the space and, after it, the question about local deployments. The
// detail's icon changes go to the cloud skill.
import { useCallback } from 'react';

import { downloadBlob } from '../../cloud/contentEndpoints';
import type { CloudWorkspace } from '../../cloud/records';
import { CloudInstallDialogs } from '../../dialogs/cloud-install/CloudInstallDialogs';
import type { AgentInstallTarget } from '../../dialogs/cloud-install/installTargets';
import type { CloudSkillInstall } from '../../dialogs/cloud-install/useCloudSkillInstall';
import type { ManifestFile } from '../../host/records/manifestRecords';
import type { InstallTarget } from '../../skills/InstallTargetChips';
import { useDeploymentCleanup, useWorkspaceSkillRemoval } from '../../skills/spaces/cloudSkillActions';
import type { CloudSkillRecord } from '../../skills/spaces/cloudSkillRecords';
import type { CloudSkillDeployments } from '../../skills/spaces/deploymentsByCloudSkill';
import { DeploymentCleanupPrompt, SpaceRemovalPrompt, type useSpaceSkillToasts } from '../../skills/spaces/spaceSkillViews';
import { useCloudIconSave } from '../../skills/spaces/useCloudIconSave';
import { removingKeyOf } from '../../skills/spaces/useTargetRemoval';
import { quietScan } from '../../skills/scan/useScan';
import { SkillDetailPage } from '../skill-detail/SkillDetailPage';
import type { SkillDetail } from '../../skills/detail/skillDetail';
import { canManageSpace } from './teamSkillRules';

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);

export interface TeamDialogsHostProps {
  userId: string;
  space: CloudWorkspace | null;
  records: readonly CloudSkillRecord[];
  deployments: ReadonlyMap<string, CloudSkillDeployments>;
  reloadLibrary: () => void;
  toasts: ReturnType<typeof useSpaceSkillToasts>;
  openRecord: CloudSkillRecord | null;
  detail: SkillDetail | null;
  onCloseDetail: () => void;
  onDetailIcon: (icon: string) => void;
  install: CloudSkillInstall;
  targets: readonly AgentInstallTarget[];
  targetsOf: (record: CloudSkillRecord) => readonly InstallTarget[];
  targetRemoval: { removingKey: string | null; remove: (cloudSkillId: string, target: InstallTarget) => Promise<void> };
  share: (record: CloudSkillRecord) => Promise<void>;
  refresh: () => Promise<void>;
}

export function TeamDialogsHost(props: TeamDialogsHostProps) {
  const { userId, space, records, deployments, reloadLibrary, toasts, openRecord, detail, onCloseDetail, install, targets, targetsOf, targetRemoval, share, refresh } = props;
  const spaceId = space?.id ?? null;
  const saveIcon = useCloudIconSave(spaceId, userId, props.onDetailIcon, refresh);

  const removal = useWorkspaceSkillRemoval(spaceId, refresh, toasts.onRemoved.teamSkills);
  // After the clean-up the device is scanned again, quietly.
  const afterCleanup = useCallback(() => {
    void quietScan({ afterCurrent: true }).catch(() => undefined);
    reloadLibrary();
  }, [reloadLibrary]);
  const cleanup = useDeploymentCleanup(userId, deployments, toasts.onCleanup, afterCleanup);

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
          detail={detail}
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
          onIconSaved={(icon, reference) => saveIcon(openRecord.skill.id, icon, reference)}
          onRemoveFromWorkspace={mayRemove(openRecord) ? () => removal.open(openRecord.skill.id) : undefined}
          onClose={onCloseDetail}
        />
      )}
      <CloudInstallDialogs install={install} targets={targets} texts="teamSkills" showFolders />
      <SpaceRemovalPrompt texts="teamSkills" removal={removal} onConfirm={() => void confirmRemoval()} />
      <DeploymentCleanupPrompt cleanup={cleanup} />
    </>
  );
}
