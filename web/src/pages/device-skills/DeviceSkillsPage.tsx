// The start page: the skills on this device as cards in the scope the sidebar selects, with the
// scan, the category filter, each card's action and menu, the detail page and the dialogs.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { useSkillCatalog } from '../../cloud/sync/useSkillCatalog';
import { useAuthStore } from '../../cloud/useAuthStore';
import { reloadWorkspaces } from '../../cloud/useWorkspaces';
import type { CloudWorkspace } from '../../cloud/records';
import { LinkReplacedDialog } from '../../dialogs/device/LinkReplacedDialog';
import { SkillIngestDialog } from '../../dialogs/ingest/SkillIngestDialog';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { formatRelativeTime } from '../../i18n/formatRelativeTime';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { EmptyState } from '../../kit/EmptyState';
import { FilterTabs } from '../../kit/FilterTabs';
import { IconButton } from '../../kit/IconButton';
import { PageHeader } from '../../kit/PageHeader';
import { useToast } from '../../kit/toastContext';
import { CardBadges } from '../../skills/SkillCard';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { isCloudLinked, isCloudMissing, localPathOf, recordDates } from '../../skills/deviceRecords';
import { groupScannedSkills } from '../../skills/skillViews';
import { primaryTagOf, skillTagName } from '../../skills/skillTags';
import { useDeviceSkillRecords } from '../../skills/useDeviceSkillRecords';
import { useAgentStore } from '../../stores/useAgentStore';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useSettingsStore } from '../../stores/useSettingsStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import { SkillDetailPage } from '../skill-detail/SkillDetailPage';
import { cardActionOf, cardMenuOf, categoryOf, hasPendingChanges, isOffBaseline, menuFolderOf, projectDeploymentOf, recordsInScope } from './cardRules';
import type { CardAction, CardContext, MenuEntry } from './cardRules';
import { DetailCloudPrompts, DeviceCloudDialogs } from './DeviceCloudDialogs';
import { DeviceDialogHost } from './DeviceDialogHost';
import { useAddCloudSkill } from './useAddCloudSkill';
import { RecordCardList } from './DeviceRecordCards';
import { detailRecordOf } from './libraryDetail';
import { useDetailCloudActions } from './useDetailCloudActions';
import { useDeviceCloudOperations } from './useDeviceCloudOperations';
import { useDeviceShare } from './useDeviceShare';
import { useDeviceOperations } from './useDeviceOperations';
import { useDevicePublish } from './useDevicePublish';
import { useDeviceSkillDetail } from './useDeviceSkillDetail';
import { useEditDisplayInfo } from './useEditDisplayInfo';
import { useLinkReplaced } from './useLinkReplaced';
import { useScanOnStart } from '../../skills/scan/useScan';
import { useSkillIconSave } from './useSkillIconSave';

const noWorkspaces: CloudWorkspace[] = [];
const publishingRoles = new Set(['owner', 'admin', 'member']);

const RefreshIcon = () => (
  <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round">
    <path d="M13 8a5 5 0 1 1-1.5-3.6M13 2.5v3h-3" />
  </svg>
);

// A scanned skill seen through the detail page: its folder stands in for the library folder.
function scannedDetailItem(record: DeviceSkillRecord): LibrarySkillListItem {
  const view = record.skill;
  return {
    id: view.id, slug: view.slug ?? '', relPath: '', title: view.name, description: view.description, version: view.version,
    icon: view.icon, iconBlobRef: null, iconSource: null, contentHash: view.contentHash ?? '', manifestJson: null, displayName: null,
    displayDescription: null, displayVersion: null, tags: [], createdAt: '', updatedAt: '', attribution: null, attributionWorkspaceIds: [],
    actionState: 'can_upload', listingSyncState: 'not_uploaded', source: 'local', libraryPath: localPathOf(view) ?? '',
    createdAtMs: view.createdAt, modifiedAtMs: view.modifiedAt, deployments: [],
  };
}

const detailIdOf = (record: DeviceSkillRecord) => record.library?.librarySkillId ?? record.skill.id;

export function DeviceSkillsPage() {
  const { t, locale } = useI18n();
  const { showToast } = useToast();
  const ownerUserId = useAuthStore((state) => state.session?.user.id ?? null);
  const workspaceOwner = useWorkspaceStore((state) => state.ownerUserId);
  const storedWorkspaces = useWorkspaceStore((state) => state.workspaces) as unknown as CloudWorkspace[];
  const workspaces = ownerUserId !== null && workspaceOwner === ownerUserId ? storedWorkspaces : noWorkspaces;
  const personalSpaceId = workspaces.find((w) => w.workspaceType === 'personal')?.id ?? null;
  const scannedSkills = useLibraryStore((state) => state.scannedSkills);
  const scanIssues = useLibraryStore((state) => state.scanIssues);
  const firstSeen = useLibraryStore((state) => state.skillFirstSeen);
  const libraryViews = useLibraryStore((state) => state.libraryViews);
  const agents = useAgentStore((state) => state.detectedAgents);
  const scanSources = useSettingsStore((state) => state.scanSources);
  const selectedAgent = useNavigationStore((state) => state.selectedAgent);
  const selectedProject = useNavigationStore((state) => state.selectedProject);
  const { selectAgent, selectProject, navigate } = useNavigationStore.getState();

  const scan = useScanOnStart(ownerUserId, scannedSkills.length);
  const catalog = useSkillCatalog(ownerUserId, workspaces);
  const views = useMemo(() => groupScannedSkills(scannedSkills), [scannedSkills]);
  const cloudSkillIds = useMemo(() => catalog.cloudSkills.map((s) => s.id), [catalog.cloudSkills]);
  const { records, loading, error, refresh } = useDeviceSkillRecords({
    views, workspaceId: personalSpaceId, ownerUserId, cloudSkillIds, latestVersions: catalog.latestVersionsByCloudSkillId,
    installations: catalog.installationsByCloudSkillId, reconciliationReady: catalog.reconciliationReady,
  });
  const catalogView = useMemo(
    () => ({ ready: catalog.reconciliationReady, workspaceIds: new Set(workspaces.map((w) => w.id)), cloudSkills: catalog.cloudSkills }),
    [catalog.reconciliationReady, workspaces, catalog.cloudSkills],
  );
  const shownRecords = useMemo(() => records.map((r) => ({ ...r, cloudMissing: isCloudMissing(r, catalogView) })), [records, catalogView]);

  // The detail shows a library skill under its library id and a scanned one under its view id.
  const openViewId = useRef<string | null>(null);
  const closeDetail = useRef<() => void>(() => undefined);
  const { runScan } = scan;
  const rescan = useCallback(() => runScan({ silent: true, afterCurrent: true }), [runScan]);
  const ops = useDeviceOperations({
    records: shownRecords, agents, scanSources, project: selectedProject, agent: selectedProject === null ? selectedAgent : null,
    ownerUserId, personalSpaceId, t, showToast, refresh: () => refresh(), rescan, reloadCatalog: () => catalog.refresh(),
    onRemoved: (record) => {
      if (openViewId.current !== null && openViewId.current === detailIdOf(record)) closeDetail.current();
    },
  });

  // A selection that no longer names anything shown is dropped.
  useEffect(() => {
    if (selectedAgent !== null && selectedProject === null) {
      const known = agents.some((a) => a.toolType === selectedAgent) || shownRecords.some((r) => r.skill.agentToolTypes.includes(selectedAgent) && !r.skill.sources.every((s) => s === 'project'));
      if (!known && !scan.scanning && scannedSkills.length + agents.length > 0) selectAgent(null);
    }
  }, [selectedAgent, selectedProject, agents, shownRecords, scan.scanning, scannedSkills.length, selectAgent]);
  useEffect(() => {
    if (selectedProject === null) return;
    const options = new Set([...scanSources.filter((s) => s.kind === 'project').map((s) => s.path), ...shownRecords.flatMap((r) => r.skill.projectRoots)]);
    if (!options.has(selectedProject) && !loading && !scan.scanning) selectProject(null);
  }, [selectedProject, scanSources, shownRecords, loading, scan.scanning, selectProject]);

  const scope = { project: selectedProject, agent: selectedProject === null ? selectedAgent : null };
  const inScope = useMemo(() => recordsInScope(shownRecords, scope, firstSeen), [shownRecords, scope.project, scope.agent, firstSeen]);

  const workspacesLoading = useWorkspaceStore((state) => state.loading);
  const workspacesError = useWorkspaceStore((state) => state.error);
  const linkReplaced = useLinkReplaced({ scope, t, showToast, refresh: () => refresh(), rescan });

  const addSkill = useAddCloudSkill({
    ownerUserId, workspaces, catalog, recordsInScope: inScope, targetAgents: ops.targetAgents, ...scope, t, showToast, rescan, refresh: () => refresh(),
    workspacesLoading, workspacesError, reloadWorkspaces: () => (ownerUserId === null ? Promise.resolve() : reloadWorkspaces(ownerUserId)),
  });

  const teamWorkspaces = workspaces.filter((w) => w.workspaceType === 'team');
  const teamIds = useMemo(() => new Set(teamWorkspaces.map((w) => w.id)), [teamWorkspaces.map((w) => w.id).join('\n')]);
  const [category, setCategory] = useState('all');
  const present = new Set(inScope.map((r) => categoryOf(r, teamIds)));
  const categoryOptions = [
    { value: 'all', label: t('deviceSkills.categoryAll') },
    ...(present.has('local') ? [{ value: 'local', label: t('deviceSkills.categoryLocal') }] : []),
    ...(present.has('personal') ? [{ value: 'personal', label: t('nav.personalSkills') }] : []),
    ...teamWorkspaces.filter((w) => present.has(`team:${w.id}`)).map((w) => ({ value: `team:${w.id}`, label: w.name })),
    ...(present.has('team:') ? [{ value: 'team:', label: t('nav.teamSkills') }] : []),
  ];
  const categoryKnown = categoryOptions.some((o) => o.value === category);
  useEffect(() => {
    if (!categoryKnown) setCategory('all');
  }, [categoryKnown]);
  const visible = category === 'all' || !categoryKnown ? inScope : inScope.filter((r) => categoryOf(r, teamIds) === category);

  const teamViewerOf = (record: DeviceSkillRecord) => {
    const w = workspaces.find((x) => x.id === record.library?.workspaceId);
    return w !== undefined && w.workspaceType === 'team' && w.role === 'viewer';
  };
  const canPublishTeam = workspaces.some((w) => w.workspaceType === 'team' && publishingRoles.has(w.role));
  const canPublishCircle = workspaces.some((w) => w.workspaceType === 'creator' && publishingRoles.has(w.role));
  const contextOf = (record: DeviceSkillRecord): CardContext => ({
    ...scope, signedIn: ownerUserId !== null, teamViewer: teamViewerOf(record), canPublishTeam, canPublishCircle,
    rowOperation: cloud.rowOperationOf(record),
  });

  const publish = useDevicePublish(ownerUserId, refresh);

  // Detail page and display information of library skills.
  const [iconReload, setIconReload] = useState(0);
  const cloud = useDeviceCloudOperations({
    workspaces, ownerUserId, personalSpaceId, t, showToast, refresh: () => refresh(), rescan, reloadCatalog: catalog.refresh,
    learnCloudSkill: catalog.upsertCloudSkill, onFilesChanged: () => setIconReload((value) => value + 1),
  });
  const detail = useDeviceSkillDetail(personalSpaceId);
  const { showIcon } = detail;
  const onIconShown = useCallback(
    (librarySkillId: string, icon: string) => {
      showIcon(librarySkillId, icon);
      setIconReload((value) => value + 1);
    },
    [showIcon],
  );
  const saveIcon = useSkillIconSave(onIconShown);
  const edit = useEditDisplayInfo(saveIcon);
  const openView = detail.view;
  const detailActions = useDetailCloudActions(
    { ownerUserId, t, showToast, refresh: () => refresh(), rescan }, openView, detail.detail?.cloudVersions ?? [], detail.close,
  );
  openViewId.current = openView?.id ?? null;
  closeDetail.current = detail.close;
  const openRecord = openView === null ? undefined : shownRecords.find((r) => detailIdOf(r) === openView.id);
  const withOpenRecord = (act: (record: DeviceSkillRecord) => void) => () => {
    if (openRecord !== undefined) act(openRecord);
  };
  const openDetail = (record: DeviceSkillRecord) => {
    const item = libraryViews.find((v) => v.id === record.library?.librarySkillId);
    detail.openDetail(item ?? scannedDetailItem(record));
  };

  const onAction = (record: DeviceSkillRecord, action: CardAction) => {
    if (action.kind === 'submit_project') void ops.pullProject(record);
    else if (action.kind === 'upload') cloud.upload(record);
    else if (action.kind === 'submit') void cloud.submit(record);
    else if (action.kind === 'update') cloud.update(record);
    else if (action.kind === 'resolve_cloud_conflict') cloud.resolveConflict(record);
    else openDetail(record);
  };
  const share = useDeviceShare(personalSpaceId, t, showToast);
  const onMenu = (record: DeviceSkillRecord, entry: MenuEntry) => {
    const folder = menuFolderOf(record, scope);
    switch (entry.id) {
      case 'open_folder':
        if (folder !== null) void ops.openFolder(folder);
        break;
      case 'resolve_project_conflict':
        ops.startResolveProject(record);
        break;
      case 'resolve_link_replaced':
        linkReplaced.start(record);
        break;
      case 'reinstall_project':
        void ops.pushProject(record);
        break;
      case 'edit_display_info': {
        const item = libraryViews.find((v) => v.id === record.library?.librarySkillId);
        if (item !== undefined) edit.openEdit(item);
        break;
      }
      case 'install_agents':
        ops.openInstall(record, 'agent');
        break;
      case 'install_project':
        ops.openInstall(record, 'project');
        break;
      case 'unlink_project':
        ops.startUnlinkProject(record);
        break;
      case 'uninstall':
        ops.uninstall(record);
        break;
      case 'share':
        void share(record);
        break;
      case 'publish_team':
        void publish.team.open(record);
        break;
      case 'publish_circle':
        void publish.circle.open(record);
        break;
      default:
        openDetail(record);
    }
  };

  const workspaceLabel = (workspaceId: string | null) => {
    const w = workspaces.find((x) => x.id === workspaceId);
    if (w === undefined) return t('deviceSkills.teamLibrary');
    return w.workspaceType === 'personal' ? t('nav.personalSkills') : w.name;
  };
  const footerLeftOf = (record: DeviceSkillRecord) => {
    const path = localPathOf(record.skill);
    const date = recordDates(record, path === null ? null : firstSeen[path]);
    const time = date === null ? null : formatRelativeTime({ value: date.value, locale, justNowLabel: t('common.justNow') });
    const dateText = date === null || !time ? null : t(date.kind === 'modified' ? 'deviceSkills.lastModified' : 'deviceSkills.createdAt', { time });
    if (!isCloudLinked(record)) return <CardBadges badges={[dateText]} />;
    const sourceLabel = record.cloudMissing
      ? t('skillDetail.cloudMissing')
      : record.source === 'personal'
        ? t('deviceSkills.personalLibrary')
        : record.source === 'team'
          ? workspaceLabel(record.library?.workspaceId ?? null)
          : null;
    const primary = primaryTagOf(record.library?.tags ?? []);
    return <CardBadges badges={[sourceLabel, primary ? skillTagName(primary, locale) : null, dateText]} />;
  };
  const titleExtraOf = (record: DeviceSkillRecord) => {
    const health = projectDeploymentOf(record, scope.project)?.healthStatus;
    const badges: { text: string; tone?: string; tip?: string }[] = [];
    if (health === 'behind') badges.push({ text: t('deviceSkills.projectBehindBadge') });
    if (health === 'locally_modified') badges.push({ text: t('deviceSkills.projectLocalBadge') });
    if (health === 'diverged') badges.push({ text: t('deviceSkills.projectDivergedBadge'), tone: 'danger' });
    if (health === 'target_missing') badges.push({ text: t('deviceSkills.projectMissingBadge'), tone: 'danger' });
    const viewer = teamViewerOf(record);
    if (hasPendingChanges(record) && !viewer) badges.push({ text: t('deviceSkills.hasChangesBadge') });
    else if (viewer && isOffBaseline(record)) badges.push({ text: t('deviceSkills.offBaselineBadge'), tip: t('deviceSkills.offBaselineTooltip') });
    if (badges.length === 0) return null;
    return (
      <>
        {badges.map((b) => (
          <span key={b.text} className={`skill-card__badge${b.tone ? ` skill-card__badge--${b.tone}` : ''}`} title={b.tip}>
            {b.text}
          </span>
        ))}
      </>
    );
  };

  const [issuesOpen, setIssuesOpen] = useState(false);
  const busy = scan.scanning || loading;
  const statusLine = [scan.error, error, ownerUserId === null ? t('deviceSkills.loginToUpload') : null].filter(Boolean).join(' · ');
  const variant = scope.project !== null ? 'project' : scope.agent !== null ? 'agent' : 'library';
  const hasProjectSource = scanSources.some((s) => s.kind === 'project');

  return (
    <div className="device-skills-page">
      <PageHeader
        title={t('deviceSkills.pageTitle')}
        actions={
          <>
            <IconButton
              label={t('deviceSkills.refresh')}
              icon={<RefreshIcon />}
              disabled={busy}
              onClick={() => void runScan({ afterCurrent: true }).then(() => scan.markIconFilesChanged(), () => undefined)}
            />
            <Button variant="primary" onClick={addSkill.start}>
              {t('deviceSkills.addSkill')}
            </Button>
          </>
        }
      />
      {statusLine !== '' && <p className="device-skills-page__status">{statusLine}</p>}
      {scanIssues.length > 0 && (
        <Alert
          variant="warning"
          title={t('deviceSkills.scanIssues', { count: scanIssues.length })}
          actions={
            <Button size="small" onClick={() => setIssuesOpen(true)}>
              {t('deviceSkills.viewScanIssues')}
            </Button>
          }
        >
          {t('deviceSkills.scanIssuesHint')}
        </Alert>
      )}
      <FilterTabs label={t('deviceSkills.categoryTabsLabel')} value={categoryKnown ? category : 'all'} options={categoryOptions} onChange={setCategory} />
      {visible.length > 0 ? (
        <RecordCardList
          key={`${variant}:${scope.agent ?? ''}:${scope.project ?? ''}`}
          records={visible}
          variant={variant}
          cloudIcons={new Map(catalog.cloudSkills.map((s) => [s.id, s.icon]))}
          iconOverrides={{}}
          iconReload={scan.iconReload + iconReload}
          actionOf={(record) => cardActionOf(record, contextOf(record))}
          menuOf={(record) => cardMenuOf(record, contextOf(record))}
          footerLeftOf={footerLeftOf}
          titleExtraOf={titleExtraOf}
          onAction={onAction}
          onMenu={onMenu}
          onOpenDetail={openDetail}
        />
      ) : !busy && inScope.length > 0 ? (
        <EmptyState
          title={t('skills.noMatches')}
          actions={<Button onClick={() => setCategory('all')}>{t('deviceSkills.clearFilter')}</Button>}
        />
      ) : (
        <EmptyState
          title={busy ? t('deviceSkills.scanning') : t('deviceSkills.emptyDescription')}
          actions={
            !busy && scope.project !== null && !hasProjectSource ? (
              <Button onClick={() => navigate({ page: 'settings' })}>{t('deviceSkills.addProject')}</Button>
            ) : undefined
          }
        />
      )}
      {openView !== null && (
        <SkillDetailPage
          context="device"
          detail={detail.detail}
          record={detailRecordOf(openView)}
          onClose={detail.close}
          onIconSaved={(icon, reference) => saveIcon(openView, icon, reference)}
          isLoggedIn={ownerUserId !== null}
          onUpload={withOpenRecord(cloud.upload)}
          onUpdate={withOpenRecord((record) => cloud.update(record))}
          onReupload={withOpenRecord((record) => void cloud.submit(record))}
          onRequestReset={detailActions.requestReset}
          onUnbind={detailActions.requestUnlink}
          onRollbackVersion={detailActions.requestRollback}
          onUninstall={withOpenRecord(ops.uninstall)}
          isTeamViewer={() => openRecord !== undefined && teamViewerOf(openRecord)}
        />
      )}
      <DetailCloudPrompts actions={detailActions} name={openView?.title ?? ''} />
      <SkillIngestDialog
        open={edit.editing !== null}
        mode="edit"
        rows={edit.editing?.rows ?? noRows}
        busy={edit.busy}
        onClose={edit.closeEdit}
        onConfirm={(rows) => void edit.confirmEdit(rows)}
      />
      <LinkReplacedDialog {...linkReplaced.dialog} />
      <DeviceCloudDialogs cloud={cloud} workspaces={workspaces} />
      <DeviceDialogHost ops={ops} addSkill={addSkill} publish={publish} scanIssues={scanIssues} scanIssuesOpen={issuesOpen} onCloseScanIssues={() => setIssuesOpen(false)} />
    </div>
  );
}

const noRows: never[] = [];
