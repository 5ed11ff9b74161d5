// The team space page: the current team space or circle chosen in the sidebar, with its cloud
// skills as cards, filtered by primary tag, installed on this device, shared, inspected and
// removed from the space. The last known cards stay over a failed load, under a notice that
// offers "Retry".
import '../../styles/personal-skills.css';
import '../../styles/team-skills.css';

import { useEffect, useMemo, useState } from 'react';

import { requestSignIn } from '../../app/signInRequest';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useWorkspaces } from '../../cloud/useWorkspaces';
import { TeamMembersEntry } from '../../dialogs/members/TeamMembersEntry';
import { useI18n } from '../../i18n/useI18n';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { EmptyState } from '../../kit/EmptyState';
import { FilterTabs } from '../../kit/FilterTabs';
import { PageHeader } from '../../kit/PageHeader';
import { quietScan } from '../../skills/scan/useScan';
import { CloudSkillListSkeleton } from '../../skills/spaces/CloudSkillCard';
import { useCloudSkillShare } from '../../skills/spaces/cloudSkillActions';
import { type CloudSkillRecord, loadErrorText, pageBody } from '../../skills/spaces/cloudSkillRecords';
import { SpaceSkillCard, useSpaceDeployments, useSpaceSkillToasts } from '../../skills/spaces/spaceSkillViews';
import { useTargetRemoval } from '../../skills/spaces/useTargetRemoval';
import { usePersonalDetail } from '../../skills/spaces/usePersonalDetail';
import { useWorkspaceSkillRecords } from '../../skills/spaces/useWorkspaceSkillRecords';
import { TeamDialogsHost } from './TeamDialogsHost';
import { allTagsValue, filterByTag, hasOutdatedInstallation, tagFilterOptions } from './teamSkillRules';
import { useTeamInstall } from './useTeamInstall';

const quietRescan = () => quietScan({ afterCurrent: true });

export function TeamSkillsPage() {
  const { t, locale } = useI18n();
  const userId = useAuthStore((state) => state.session?.user.id ?? null);
  const { currentTeamWorkspace: space, loading: spacesLoading, error: spacesError, refresh: refreshSpaces } = useWorkspaces(userId);
  const spaceId = space?.id ?? null;
  const { records, loading, error: recordsError, refresh } = useWorkspaceSkillRecords(userId, spaceId);
  // The filter belongs to the space it was chosen in: another space starts unfiltered.
  const [tagFilter, setTagFilter] = useState<{ spaceId: string | null; tag: string | null }>({ spaceId: null, tag: null });
  const filter = tagFilter.spaceId === spaceId ? tagFilter.tag : null;
  const chooseFilter = (value: string) => setTagFilter({ spaceId, tag: value === allTagsValue ? null : value });

  const options = useMemo(
    () => tagFilterOptions(records, { all: t('teamSkills.tagFilterAll'), uncategorized: t('teamSkills.tagFilterUncategorized') }, locale),
    [records, t, locale],
  );
  const shown = useMemo(() => filterByTag(records, filter), [records, filter]);
  const { deployments, reloadLibrary } = useSpaceDeployments(userId);
  const toasts = useSpaceSkillToasts();
  const { share } = useCloudSkillShare(spaceId, toasts.onShared);
  const { install, targets } = useTeamInstall(userId, space, refresh);
  const targetRemoval = useTargetRemoval(deployments, quietRescan, toasts.onTargetRemoved);
  const { record: openRecord, detail, openDetail, closeDetail, updateIcon } = usePersonalDetail(spaceId);

  // Another space: its own install flow and no detail of the previous one.
  const closeInstall = install.close;
  useEffect(() => {
    closeInstall();
    closeDetail();
  }, [spaceId, closeInstall, closeDetail]);

  // When the reloaded list makes another space current, that space loads by itself; reloading
  // here with the previous space would overtake that load and leave the page empty.
  const retry = async () => {
    await refreshSpaces(spaceId ?? undefined);
    if (useWorkspaceStore.getState().currentTeamWorkspaceId === spaceId) await refresh();
  };

  if (userId === null) {
    return (
      <div className="team-skills-page">
        <PageHeader title={t('nav.teamSkills')} />
        <EmptyState
          title={t('teamSkills.loginTitle')}
          description={t('teamSkills.loginDescription')}
          actions={
            <Button variant="primary" onClick={requestSignIn}>
              {t('authDialog.loginNow')}
            </Button>
          }
        />
      </div>
    );
  }

  const notice = typeof spacesError === 'string' && spacesError !== '' ? spacesError : recordsError;
  // A failed load shows its notice alone: "nothing here" only follows a load that succeeded.
  const failed = notice !== null && notice !== '';
  const body = pageBody(true, loading, records.length, failed);
  const targetsOf = (record: CloudSkillRecord) => deployments.get(record.skill.id)?.targets ?? [];
  const menuItems = (record: CloudSkillRecord) => [
    { key: 'details', label: t('skills.viewDetails'), onSelect: () => openDetail(record) },
    { key: 'share', label: t('deviceSkills.share'), onSelect: () => void share(record) },
    { key: 'install', label: t('teamSkills.installOther'), onSelect: () => install.open(record) },
  ];

  return (
    <div className="team-skills-page">
      <PageHeader
        title={space?.name ?? t('nav.teamSkills')}
        actions={<TeamMembersEntry workspace={space} userId={userId} refreshWorkspaceCatalog={refreshSpaces} />}
      />
      {failed && (
        <div className="team-skills__notice">
          <Alert
            variant="error"
            actions={
              <Button size="small" onClick={() => void retry()}>
                {t('teamSkills.retry')}
              </Button>
            }
          >
            {loadErrorText(notice, t)}
          </Alert>
        </div>
      )}
      {space !== null && records.length > 0 && (
        <FilterTabs
          className="team-skills__tag-filter"
          label={t('teamSkills.tagFilterLabel')}
          value={filter ?? allTagsValue}
          options={options}
          onChange={chooseFilter}
        />
      )}
      <div className="team-skills__body">
        {space === null ? (
          spacesLoading ? (
            <EmptyState title={t('teamSkills.loading')} />
          ) : (
            !failed && <EmptyState title={t('teamSkills.noTeamTitle')} description={t('teamSkills.noTeamDescription')} />
          )
        ) : body !== 'list' ? (
          body === 'skeleton' ? (
            <CloudSkillListSkeleton label={t('teamSkills.loading')} />
          ) : (
            body === 'empty' && <EmptyState description={t('teamSkills.emptyDescription')} />
          )
        ) : shown.length === 0 ? (
          <EmptyState
            title={t('skills.noMatches')}
            actions={<Button onClick={() => setTagFilter({ spaceId, tag: null })}>{t('deviceSkills.clearFilter')}</Button>}
          />
        ) : (
          <ul key={space.id} className="cloud-skill-list">
            {shown.map((record) => (
              <SpaceSkillCard
                key={record.skill.id}
                record={record}
                workspaceId={space.id}
                badge={hasOutdatedInstallation(record) ? t('teamSkills.updateBadge') : undefined}
                menuLabel={t('teamSkills.moreActions')}
                menuItems={menuItems(record)}
                targets={targetsOf(record)}
                targetRemoval={targetRemoval}
                onOpen={() => openDetail(record)}
                onAdd={() => install.open(record)}
              />
            ))}
          </ul>
        )}
      </div>
      <TeamDialogsHost
        userId={userId}
        space={space}
        records={records}
        deployments={deployments}
        reloadLibrary={reloadLibrary}
        toasts={toasts}
        openRecord={openRecord}
        detail={detail}
        onCloseDetail={closeDetail}
        onDetailIcon={updateIcon}
        install={install}
        targets={targets}
        targetsOf={targetsOf}
        targetRemoval={targetRemoval}
        share={share}
        refresh={refresh}
      />
    </div>
  );
}
