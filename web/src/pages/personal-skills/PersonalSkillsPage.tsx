// The personal space page: the signed-in user's cloud skills as cards, shown from the cache at
// once and then reloaded; a failed load keeps the cards and offers "Retry". A card opens its
// detail, installs into agent tools and shows where it is installed.
import '../../styles/personal-skills.css';

import { useCallback, useEffect, useMemo, useState } from 'react';

import { detectPlatform } from '../../app/platform';
import { sanitizeError } from '../../app/sanitizeError';
import { requestSignIn } from '../../app/signInRequest';
import { downloadBlob } from '../../cloud/contentEndpoints';
import { CloudInstallDialogs } from '../../dialogs/cloud-install/CloudInstallDialogs';
import type { ManifestFile } from '../../host/records/manifestRecords';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { EmptyState } from '../../kit/EmptyState';
import { PageHeader } from '../../kit/PageHeader';
import { folderPictureUrl } from '../../kit/pictures';
import { PromptDialog } from '../../kit/PromptDialog';
import { useToast } from '../../kit/toastContext';
import { InstallTargetChips } from '../../skills/InstallTargetChips';
import { SkillActionsMenu } from '../../skills/SkillActionsMenu';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import { quietScan } from '../device-skills/useScan';
import { SkillDetailPage } from '../skill-detail/SkillDetailPage';
import { useCloudSkillDetail } from '../skill-detail/useCloudSkillDetail';
import { CloudSkillCard, CloudSkillListSkeleton } from './CloudSkillCard';
import {
  type CleanupOutcome,
  type RemovalOutcome,
  type ShareOutcome,
  useCloudSkillShare,
  useDeploymentCleanup,
  useWorkspaceSkillRemoval,
} from './cloudSkillActions';
import { type CloudSkillRecord, loadErrorText, pageBody } from './cloudSkillRecords';
import { deploymentsByCloudSkill } from './deploymentsByCloudSkill';
import { usePersonalInstall } from './usePersonalInstall';
import { removingKeyOf, type TargetRemovalOutcome, useTargetRemoval } from './useTargetRemoval';
import { useWorkspaceSkillRecords } from './useWorkspaceSkillRecords';

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);
const rescan = () => quietScan({ afterCurrent: true });

export function PersonalSkillsPage() {
  const { t } = useI18n();
  const { showToast } = useToast();
  const userId = useAuthStore((state) => state.session?.user.id ?? null);
  const personalId = useWorkspaceStore(
    (state) => (state.ownerUserId === userId ? state.workspaces.find((w) => w.workspaceType === 'personal')?.id : undefined) ?? null,
  );
  const navigate = useNavigationStore((state) => state.navigate);
  const { records, loading, error, refresh } = useWorkspaceSkillRecords(userId, personalId);
  const body = pageBody(userId !== null, loading, records.length);
  const libraryViews = useLibraryStore((state) => state.libraryViews);
  const deployments = useMemo(() => deploymentsByCloudSkill(libraryViews), [libraryViews]);
  // Where the space's skills are installed comes from the library, listed afresh for this user.
  useEffect(() => {
    if (userId !== null) void useLibraryStore.getState().refreshLibraryViews(userId);
  }, [userId]);

  const onShared = useCallback(
    (outcome: ShareOutcome) => {
      if ('kind' in outcome) showToast(t('deviceSkills.installPromptUnavailable'), 'warning');
      else if (outcome.ok) showToast(t('deviceSkills.installPromptShared'), 'success');
      else if (outcome.stage === 'copy') showToast(t('deviceSkills.installPromptCopyFailed'), 'error');
      else showToast(sanitizeError(outcome.error, t('deviceSkills.installPromptShareFailed'), t), 'error');
    },
    [showToast, t],
  );
  const { share } = useCloudSkillShare(personalId, onShared);

  const onRemoved = useCallback(
    (outcome: RemovalOutcome) => {
      if (outcome.kind === 'success') showToast(t('personalSkills.removeSuccess', { count: outcome.count }), 'success');
      else showToast(sanitizeError(outcome.error, t('personalSkills.removeFailed'), t), 'error');
    },
    [showToast, t],
  );
  const removal = useWorkspaceSkillRemoval(personalId, refresh, onRemoved);

  const onCleanup = useCallback(
    (outcome: CleanupOutcome) => {
      if (outcome.kind === 'success') showToast(t('skillDetail.unbindSuccess', { name: outcome.name }), 'success');
      else showToast(sanitizeError(outcome.error, t('skillDetail.unbindFailed'), t), 'error');
    },
    [showToast, t],
  );
  const reloadLibrary = useCallback(() => void useLibraryStore.getState().refreshLibraryViews(userId), [userId]);
  const cleanup = useDeploymentCleanup(userId, deployments, onCleanup, reloadLibrary);

  const { install, targets } = usePersonalInstall(userId, personalId, rescan, refresh);
  const onTargetRemoved = useCallback(
    (outcome: TargetRemovalOutcome) => {
      if (outcome.kind === 'success') showToast(t('skills.removeDeploymentSuccess', { name: outcome.name }), 'success');
      else showToast(sanitizeError(outcome.error, t('skills.removeDeploymentFailed'), t), 'error');
    },
    [showToast, t],
  );
  const targetRemoval = useTargetRemoval(deployments, rescan, onTargetRemoved);
  const onDetailFailed = useCallback(
    (failure: unknown) => showToast(sanitizeError(failure, t('skills.loadDetailFailed'), t), 'error'),
    [showToast, t],
  );
  const detail = useCloudSkillDetail(onDetailFailed);
  const [openRecord, setOpenRecord] = useState<CloudSkillRecord | null>(null);
  const openDetail = (record: CloudSkillRecord) => {
    setOpenRecord(record);
    void detail.open(record, personalId);
  };
  const closeDetail = () => {
    setOpenRecord(null);
    detail.close();
  };
  const chipLabels = {
    installed: t('skills.installedLabel'),
    more: t('skills.installedMoreLabel'),
    add: t('skills.addInstallTargetLabel'),
    remove: (name: string) => t('skills.removeDeploymentTooltip', { name }),
  };
  const targetsOf = (record: CloudSkillRecord) => deployments.get(record.skill.id)?.targets ?? [];

  const removingRecord = records.find((record) => record.skill.id === removal.pending[0]);
  const confirmRemoval = async () => {
    const record = removingRecord;
    if (await removal.remove()) {
      if (record !== undefined && openRecord?.skill.id === record.skill.id) closeDetail();
      if (record !== undefined) cleanup.requestAfterRemoval(record.skill.id, record.skill.name);
    }
  };
  const menuItems = (record: CloudSkillRecord) => [
    { key: 'details', label: t('skills.viewDetails'), onSelect: () => openDetail(record) },
    { key: 'install', label: t('personalSkills.installOther'), onSelect: () => install.open(record) },
    { key: 'share', label: t('personalSkills.share'), onSelect: () => void share(record) },
    { key: 'remove', label: t('personalSkills.remove'), danger: true, separator: true, onSelect: () => removal.open(record.skill.id) },
  ];

  return (
    <div className="personal-skills-page">
      <PageHeader title={t('nav.personalSkills')} />
      {body === 'sign-in' ? (
        <EmptyState
          title={t('personalSkills.loginTitle')}
          actions={
            <Button variant="primary" onClick={requestSignIn}>
              {t('authDialog.loginNow')}
            </Button>
          }
        />
      ) : (
        <>
          {error !== null && (
            <Alert
              variant="error"
              actions={
                <Button size="small" onClick={() => void refresh()}>
                  {t('personalSkills.retry')}
                </Button>
              }
            >
              {loadErrorText(error, t)}
            </Alert>
          )}
          {body === 'skeleton' && <CloudSkillListSkeleton label={t('personalSkills.loading')} />}
          {body === 'list' && personalId !== null && (
            <ul key={personalId} className="cloud-skill-list">
              {records.map((record) => (
                <CloudSkillCard
                  key={record.skill.id}
                  record={record}
                  workspaceId={personalId}
                  actions={<SkillActionsMenu label={t('personalSkills.moreActions')} items={menuItems(record)} />}
                  openLabel={t('skills.viewDetails')}
                  onOpenDetail={() => openDetail(record)}
                  footer={
                    <InstallTargetChips
                      targets={targetsOf(record)}
                      folderIconUrl={folderPictureUrl(detectPlatform())}
                      labels={chipLabels}
                      removingKey={removingKeyOf(targetRemoval.removingKey, record.skill.id)}
                      onRemoveTarget={(target) => void targetRemoval.remove(record.skill.id, target)}
                      onAdd={() => install.open(record)}
                    />
                  }
                />
              ))}
            </ul>
          )}
          {body === 'empty' && (
            <EmptyState
              title={t('personalSkills.emptyTitle')}
              description={t('personalSkills.emptyDescription')}
              actions={<Button onClick={() => navigate({ page: 'device-skills' })}>{t('personalSkills.addFromDevice')}</Button>}
            />
          )}
        </>
      )}
      {openRecord !== null && (
        <SkillDetailPage
          context="cloud"
          detail={detail.detail}
          fileReader={readBlob}
          workspaceId={personalId}
          workspaceType="personal"
          iconWorkspaceId={personalId}
          iconSkillId={openRecord.skill.id}
          installTargets={targetsOf(openRecord)}
          removingTargetKey={removingKeyOf(targetRemoval.removingKey, openRecord.skill.id)}
          onRemoveTarget={(target) => void targetRemoval.remove(openRecord.skill.id, target)}
          onAddTarget={() => install.open(openRecord)}
          onShare={() => void share(openRecord)}
          onRemoveFromWorkspace={() => removal.open(openRecord.skill.id)}
          onClose={closeDetail}
        />
      )}
      <CloudInstallDialogs install={install} targets={targets} texts="personalSkills" />
      <PromptDialog
        open={removal.pending.length > 0}
        title={t('personalSkills.removeTitle')}
        description={t('personalSkills.removeDescription', { count: removal.pending.length })}
        cancelLabel={t('personalSkills.cancel')}
        confirmLabel={t('personalSkills.confirmRemove')}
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
    </div>
  );
}
