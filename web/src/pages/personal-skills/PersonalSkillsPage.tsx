// The personal space page: the signed-in user's cloud skills as cards, shown from the cache at
// once and then reloaded; a failed load keeps the cards and offers "Retry". A card opens its
// detail, installs into agent tools, shows where it is installed and publishes into team spaces
// and circles.
import '../../styles/personal-skills.css';

import { requestSignIn } from '../../app/signInRequest';
import { downloadBlob } from '../../cloud/contentEndpoints';
import { CloudInstallDialogs } from '../../dialogs/cloud-install/CloudInstallDialogs';
import { PublishSpacePicker } from '../../dialogs/space/PublishSpacePicker';
import type { ManifestFile } from '../../host/records/manifestRecords';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { EmptyState } from '../../kit/EmptyState';
import { PageHeader } from '../../kit/PageHeader';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import { quietScan } from '../../skills/scan/useScan';
import { SkillDetailPage } from '../skill-detail/SkillDetailPage';
import { CloudSkillListSkeleton } from '../../skills/spaces/CloudSkillCard';
import {
  useCloudSkillShare,
  useDeploymentCleanup,
  useWorkspaceSkillRemoval,
} from '../../skills/spaces/cloudSkillActions';
import { type CloudSkillRecord, loadErrorText, pageBody } from '../../skills/spaces/cloudSkillRecords';
import { usePersonalInstall } from './usePersonalInstall';
import { DeploymentCleanupPrompt, SpaceRemovalPrompt, SpaceSkillCard, useSpaceDeployments, useSpaceSkillToasts } from '../../skills/spaces/spaceSkillViews';
import { useCloudIconSave } from '../../skills/spaces/useCloudIconSave';
import { usePersonalDetail } from '../../skills/spaces/usePersonalDetail';
import { removingKeyOf } from '../../skills/spaces/useTargetRemoval';
import { useWorkspaceSkillRecords } from '../../skills/spaces/useWorkspaceSkillRecords';
import { usePersonalPublish } from './usePersonalPublish';

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);
const rescan = () => quietScan({ afterCurrent: true });

export function PersonalSkillsPage() {
  const { t } = useI18n();
  const userId = useAuthStore((state) => state.session?.user.id ?? null);
  const personalId = useWorkspaceStore(
    (state) => (state.ownerUserId === userId ? state.workspaces.find((w) => w.workspaceType === 'personal')?.id : undefined) ?? null,
  );
  const navigate = useNavigationStore((state) => state.navigate);
  const { records, loading, error, refresh } = useWorkspaceSkillRecords(userId, personalId);
  const body = pageBody(userId !== null, loading, records.length, error !== null);
  // Where the space's skills are installed comes from the library, listed afresh for this user.
  const { deployments, reloadLibrary } = useSpaceDeployments(userId);
  const toasts = useSpaceSkillToasts();
  const { share } = useCloudSkillShare(personalId, toasts.onShared);

  const removal = useWorkspaceSkillRemoval(personalId, refresh, toasts.onRemoved.personalSkills);

  const cleanup = useDeploymentCleanup(userId, deployments, toasts.onCleanup, reloadLibrary);

  const { install, targets, targetRemoval } = usePersonalInstall(userId, personalId, deployments, rescan, refresh);
  const { record: openRecord, detail, openDetail, closeDetail, updateIcon } = usePersonalDetail(personalId);
  const saveIcon = useCloudIconSave(personalId, userId, updateIcon, refresh);
  const publish = usePersonalPublish(userId, refresh);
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
    ...(publish.teams.length > 0 ? [{ key: 'publish-team', label: t('personalSkills.publishTeam'), onSelect: () => void publish.team.open(record) }] : []),
    ...(publish.circles.length > 0 ? [{ key: 'publish-circle', label: t('personalSkills.publishCircle'), onSelect: () => void publish.circle.open(record) }] : []),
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
                <SpaceSkillCard
                  key={record.skill.id}
                  record={record}
                  workspaceId={personalId}
                  menuLabel={t('personalSkills.moreActions')}
                  menuItems={menuItems(record)}
                  targets={targetsOf(record)}
                  targetRemoval={targetRemoval}
                  onOpen={() => openDetail(record)}
                  onAdd={() => install.open(record)}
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
          detail={detail}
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
          onPublishToTeam={publish.teams.length > 0 ? () => void publish.team.open(openRecord) : undefined}
          onIconSaved={(icon, reference) => saveIcon(openRecord.skill.id, icon, reference)}
          onRemoveFromWorkspace={() => removal.open(openRecord.skill.id)}
          onClose={closeDetail}
        />
      )}
      <CloudInstallDialogs install={install} targets={targets} texts="personalSkills" />
      <SpaceRemovalPrompt texts="personalSkills" removal={removal} onConfirm={() => void confirmRemoval()} />
      <PublishSpacePicker publication={publish.team} spaces={publish.teams} kind="team" texts="personalSkills" />
      <PublishSpacePicker publication={publish.circle} spaces={publish.circles} kind="circle" texts="personalSkills" />
      <DeploymentCleanupPrompt cleanup={cleanup} />
    </div>
  );
}
