// The cloud section of the sidebar: its header with the new-space button, the personal entry,
// the team spaces in the user's order (sortable) and the circles after them. Signed out, the
// personal entry and the add button ask for sign-in. Holding the pointer or focus on an entry
// loads its catalogue ahead of the page.
import { useMemo } from 'react';

import type { CloudWorkspace } from '../../cloud/records';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useWorkspaces } from '../../cloud/useWorkspaces';
import { cancelCatalogPrefetch, scheduleCatalogPrefetch } from '../../cloud/workspaceCatalog';
import { TeamCreateDialog } from '../../dialogs/space/TeamCreateDialog';
import { useI18n } from '../../i18n/useI18n';
import { IconButton } from '../../kit/IconButton';
import { classNames } from '../../kit/classNames';
import { personalSpacePictureUrl } from '../../kit/pictures';
import { WorkspaceAvatar } from '../../skills/WorkspaceAvatar';
import { applySavedOrder } from '../../stores/sidebarOrder';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useCreateSpaceFlow } from './useCreateSpaceFlow';
import { useDragReorder } from './useDragReorder';

function prefetchHandlers(userId: string | null, workspaceId: string | null) {
  const start = () => scheduleCatalogPrefetch(userId, workspaceId);
  const stop = () => cancelCatalogPrefetch(userId, workspaceId);
  return { onPointerEnter: start, onFocus: start, onPointerLeave: stop, onBlur: stop };
}

export function SidebarCloudSection({ onRequestAuthentication }: { onRequestAuthentication: () => void }) {
  const { t } = useI18n();
  const userId = useAuthStore((state) => state.session?.user.id ?? null);
  const signedIn = userId !== null;
  const page = useNavigationStore((state) => state.route.page);
  const savedOrder = useNavigationStore((state) => state.sidebarOrder.spaces);
  const { workspaces, personalWorkspace, teamWorkspaces, currentTeamWorkspace, refresh, selectTeamWorkspace } = useWorkspaces(userId);
  const creation = useCreateSpaceFlow(currentTeamWorkspace, refresh);

  const teamIds = useMemo(() => teamWorkspaces.map((w) => w.id), [teamWorkspaces]);
  const orderedTeamIds = useMemo(() => applySavedOrder(teamIds, savedOrder, 'last'), [teamIds, savedOrder]);
  const circles = useMemo(() => workspaces.filter((w) => w.workspaceType === 'creator'), [workspaces]);
  const drag = useDragReorder(orderedTeamIds, (order) => useNavigationStore.getState().setSidebarOrder('spaces', order));

  const openPersonal = signedIn ? () => useNavigationStore.getState().navigate({ page: 'personal-skills' }) : onRequestAuthentication;
  const openSpace = (id: string) => {
    if (drag.consumeDragClick()) return;
    selectTeamWorkspace(id);
    const navigation = useNavigationStore.getState();
    if (navigation.route.page !== 'team-skills') navigation.navigate({ page: 'team-skills' });
  };
  const personalActive = signedIn && page === 'personal-skills';

  const spaceRow = (space: CloudWorkspace, sortable: boolean) => {
    const active = page === 'team-skills' && currentTeamWorkspace?.id === space.id;
    return (
      <li
        key={space.id}
        data-reorder-id={sortable ? space.id : undefined}
        onPointerDown={sortable ? (event) => drag.startDrag(space.id, event) : undefined}
      >
        <button
          type="button"
          className={classNames(
            'sidebar__asset-item',
            sortable && 'sidebar__asset-item--sortable',
            !sortable && 'sidebar__asset-item--circle',
            active && 'sidebar__asset-item--active',
            drag.draggingId === space.id && 'sidebar__asset-item--dragging',
          )}
          aria-pressed={active}
          title={space.name}
          onClick={() => openSpace(space.id)}
          {...prefetchHandlers(userId, space.id)}
        >
          <WorkspaceAvatar workspace={space} className="sidebar__asset-avatar" />
          <span className="sidebar__asset-label">{space.name}</span>
          {!sortable && <span className="sidebar__asset-badge">{t('nav.creatorBadge')}</span>}
        </button>
      </li>
    );
  };
  const teamById = new Map(teamWorkspaces.map((w) => [w.id, w]));

  return (
    <section className="sidebar__assets">
      <div className="sidebar__section-header">
        <span className="sidebar__section-label">{t('nav.cloudSection')}</span>
        <IconButton
          className="sidebar__section-add"
          label={t('nav.newWorkspace')}
          icon={<span className="iconfont icon-add-blod" aria-hidden="true" />}
          onClick={signedIn ? creation.openDialog : onRequestAuthentication}
        />
      </div>
      <ul
        className={classNames('sidebar__assets-list', drag.draggingId !== null && 'is-reordering')}
        ref={(element) => {
          drag.containerRef.current = element;
        }}
      >
        <li>
          <button
            type="button"
            className={classNames('sidebar__asset-item', personalActive && 'sidebar__asset-item--active')}
            aria-pressed={personalActive}
            title={t('nav.personalSkills')}
            onClick={openPersonal}
            {...(personalWorkspace !== null ? prefetchHandlers(userId, personalWorkspace.id) : {})}
          >
            {personalWorkspace !== null ? (
              <WorkspaceAvatar workspace={personalWorkspace} className="sidebar__asset-avatar" />
            ) : (
              <img className="sidebar__asset-avatar" src={personalSpacePictureUrl} alt="" />
            )}
            <span className="sidebar__asset-label">{t('nav.personalSkills')}</span>
          </button>
        </li>
        {signedIn && orderedTeamIds.map((id) => spaceRow(teamById.get(id) as CloudWorkspace, true))}
        {signedIn && circles.map((space) => spaceRow(space, false))}
      </ul>
      {signedIn && (
        <TeamCreateDialog
          open={creation.flow.open}
          creating={creation.creating}
          audience={creation.flow.audience}
          teamName={creation.flow.name}
          teamDescription={creation.flow.description}
          avatarPreview={creation.flow.avatarPreview}
          avatarUploading={creation.flow.avatarUploading}
          labels={{
            typeTitle: t('teamSkills.createTypeTitle'),
            infoTitle: t('teamSkills.createInfoTitle'),
            teamTitle: t('teamSkills.createAudienceTeamTitle'),
            teamDescription: t('teamSkills.createAudienceTeamDescription'),
            creatorTitle: t('teamSkills.createAudienceCreatorTitle'),
            creatorDescription: t('teamSkills.createAudienceCreatorDescription'),
            name: t('teamSkills.teamName'),
            namePlaceholder: t('teamSkills.teamNamePlaceholder'),
            description: t('teamSkills.teamDescription'),
            descriptionPlaceholder: t('teamSkills.teamDescriptionPlaceholder'),
            cancel: t('teamSkills.cancel'),
            next: t('teamSkills.confirmNext'),
            back: t('teamSkills.confirmBack'),
            create: t('teamSkills.confirmCreate'),
            createCircle: t('teamSkills.creatorCreateBetaFree'),
          }}
          onClose={creation.close}
          onConfirm={() => void creation.confirm()}
          onAudienceChange={creation.setAudience}
          onNameChange={creation.setName}
          onDescriptionChange={creation.setDescription}
          onAvatarUploadingChange={creation.setAvatarUploading}
          onAvatarUploaded={creation.setAvatarUploaded}
        />
      )}
    </section>
  );
}
