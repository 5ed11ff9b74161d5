// The dialogs of the device page's cloud actions: the space of an upload, the display
// information before an upload, submit or claim, the similar-skill question of a claim, the
// update risk question and the cloud conflict; and the questions of a detail's cloud actions.
import { downloadBlob } from '../../cloud/contentEndpoints';
import type { CloudWorkspace } from '../../cloud/records';
import { AgentTargetDialog } from '../../dialogs/device/AgentTargetDialog';
import type { AgentTargetOption } from '../../dialogs/device/AgentTargetDialog';
import { CloudConflictDialog, UpdateRiskDialog } from '../../dialogs/device/ConfirmDialogs';
import { SimilarSkillDialog } from '../../dialogs/device/SimilarSkillDialog';
import { SkillIngestDialog } from '../../dialogs/ingest/SkillIngestDialog';
import type { ManifestFile } from '../../host/records/manifestRecords';
import { useI18n } from '../../i18n/useI18n';
import { PromptDialog } from '../../kit/PromptDialog';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { WorkspaceAvatar } from '../../skills/WorkspaceAvatar';
import { SkillPreviewDialog } from '../skill-detail/SkillPreviewDialog';
import { executablePathsOf, publishableTeams } from './cloudUploadRules';
import type { DeviceCloudOperations } from './useDeviceCloudOperations';
import type { DetailCloudActions } from './useDetailCloudActions';

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);
const noRows: never[] = [];

// The service's conflict names no hashes: the sides are this device's content and the cloud's
// latest version.
function conflictSidesOf(record: DeviceSkillRecord | null, found: boolean) {
  if (record === null || !found) return null;
  return { localHash: record.skill.contentHash ?? '', remoteHash: record.latestVersion?.contentHash ?? '' };
}

export interface DeviceCloudDialogsProps {
  cloud: DeviceCloudOperations;
  workspaces: readonly CloudWorkspace[];
}

export function DeviceCloudDialogs({ cloud, workspaces }: DeviceCloudDialogsProps) {
  const { t } = useI18n();
  const personal = workspaces.find((w) => w.workspaceType === 'personal');
  const avatarOf = (space: CloudWorkspace) => <WorkspaceAvatar workspace={space} className="space-picker-dialog__avatar" />;
  const spaceOptions: AgentTargetOption[] = [
    personal !== undefined
      ? { key: 'personal', kind: 'agent', label: t('nav.personalSkills'), icon: avatarOf(personal) }
      : { key: 'personal', kind: 'agent', label: t('deviceSkills.personalLibrary') },
    ...publishableTeams(workspaces).map((w) => ({ key: w.id, kind: 'agent' as const, label: w.name, icon: avatarOf(w) })),
  ];
  const picker = cloud.spacePicker;
  const claim = cloud.claim;
  const similar = claim.similarConflict;
  const previewing = claim.similarSkillDetail !== null;
  const risk = cloud.risk;
  const conflict = cloud.conflict;
  return (
    <>
      <AgentTargetDialog
        open={picker !== null}
        className="agent-target-dialog--space-picker"
        title={t('deviceSkills.uploadPickSpaceTitle')}
        description={t('deviceSkills.uploadPickSpaceDescription')}
        options={spaceOptions}
        selectionMode="single"
        selectedKeys={new Set(picker === null ? [] : [picker.selected])}
        onSelectionChange={(key, checked) => {
          if (checked) cloud.setSpacePicker((state) => (state === null ? null : { ...state, selected: key }));
        }}
        confirmLabel={t('deviceSkills.uploadPickSpaceConfirm')}
        cancelLabel={t('deviceSkills.cancel')}
        onClose={() => cloud.setSpacePicker(null)}
        onConfirm={cloud.confirmSpacePicker}
      />
      <SkillIngestDialog
        open={cloud.managed !== null}
        mode={cloud.managed?.mode ?? 'upload'}
        rows={cloud.managed?.rows ?? noRows}
        busy={cloud.managedBusy}
        onClose={cloud.closeManaged}
        onConfirm={(rows, note) => void cloud.confirmManaged(rows, note)}
      />
      <SkillIngestDialog
        open={claim.ingestDialog !== null}
        mode="claim"
        rows={claim.ingestDialog?.rows ?? noRows}
        busy={claim.ingestDialog?.busy ?? false}
        onClose={claim.closeIngest}
        onConfirm={(rows, note) => void claim.confirmIngest(rows, note)}
      />
      <SimilarSkillDialog
        conflict={previewing ? null : similar}
        busy={claim.similarDetailLoading}
        onClose={claim.closeSimilarConflict}
        onView={() => void claim.viewSimilarSkill()}
        onOverwrite={() => void claim.resolveSimilarConflict('overwrite')}
        onCreateNew={() => void claim.resolveSimilarConflict('create_new')}
      />
      {previewing && (
        <SkillPreviewDialog
          detail={claim.similarSkillDetail}
          fileReader={readBlob}
          iconWorkspaceId={similar?.candidate.catalogItem.skill.workspaceId ?? null}
          iconSkillId={similar?.candidate.catalogItem.skill.id ?? null}
          onClose={claim.closeSimilarSkillDetail}
        />
      )}
      <UpdateRiskDialog
        record={risk === null ? null : { name: risk.record.skill.name, executablePaths: executablePathsOf(risk.record) }}
        riskKind={risk?.kind}
        onClose={cloud.closeRisk}
        onConfirm={cloud.confirmRisk}
      />
      <CloudConflictDialog
        record={conflict.pendingRecord === null ? null : { name: conflict.pendingRecord.skill.name }}
        conflict={conflictSidesOf(conflict.pendingRecord, conflict.conflict !== null)}
        busy={conflict.busy}
        onClose={conflict.close}
        onKeepLocal={() => void conflict.keepLocal()}
        onKeepRemote={() => void conflict.keepRemote()}
      />
    </>
  );
}

// The questions of an open detail's reset, roll back and unlink.
export function DetailCloudPrompts({ actions, name }: { actions: DetailCloudActions; name: string }) {
  const { t } = useI18n();
  const pending = actions.pending;
  const version = pending?.kind === 'rollback' ? (pending.version.versionNo ?? '') : '';
  return (
    <>
      <PromptDialog
        open={pending?.kind === 'reset'}
        title={t('deviceSkills.resetSkillTitle')}
        description={t('deviceSkills.resetSkillDescription')}
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('deviceSkills.resetSkillConfirm')}
        confirmVariant="danger"
        busy={actions.busy}
        onClose={actions.close}
        onConfirm={() => void actions.confirmReset()}
      />
      <PromptDialog
        open={pending?.kind === 'rollback'}
        title={t('deviceSkills.rollbackVersionConfirmTitle')}
        description={t('deviceSkills.rollbackVersionConfirmMessage', { name, version })}
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('deviceSkills.rollbackVersion')}
        confirmVariant="danger"
        busy={actions.busy}
        onClose={actions.close}
        onConfirm={() => void actions.confirmRollback()}
      />
      <PromptDialog
        open={pending?.kind === 'unlink'}
        title={t('skillDetail.unbind')}
        description={t('skillDetail.unbindConfirmDescription')}
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('skillDetail.unbind')}
        busy={actions.busy}
        onClose={actions.close}
        onConfirm={() => void actions.confirmUnlink()}
      />
    </>
  );
}
