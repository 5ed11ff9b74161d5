// The team space page's way into the manage dialog: the header's "Members" button (owners and
// admins only) and the dialog with its members and settings operations, whose failures it shows
// as toasts.
import { useCallback } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import type { CloudWorkspace } from '../../cloud/records';
import { useWorkspaceActions } from '../../cloud/useWorkspaceActions';
import type { WorkspaceActionKind } from '../../cloud/useWorkspaceActions';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { useToast } from '../../kit/toastContext';
import { canOpenManageDialog } from './memberRoles';
import { TeamManageDialog } from './TeamManageDialog';
import { useTeamMembers } from './useTeamMembers';
import type { RefreshWorkspaceCatalog } from './useTeamMembers';

export interface TeamMembersEntryProps {
  workspace: CloudWorkspace | null;
  userId: string;
  refreshWorkspaceCatalog: RefreshWorkspaceCatalog;
}

// Members and viewers never see the dialog, so nothing of it is set up (or loaded) for them.
export function TeamMembersEntry({ workspace, userId, refreshWorkspaceCatalog }: TeamMembersEntryProps) {
  if (workspace === null || !canOpenManageDialog(workspace.role)) return null;
  return <TeamManageEntry workspace={workspace} userId={userId} refreshWorkspaceCatalog={refreshWorkspaceCatalog} />;
}

function TeamManageEntry({ workspace, userId, refreshWorkspaceCatalog }: TeamMembersEntryProps & { workspace: CloudWorkspace }) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const onMembersError = useCallback(
    (error: unknown) => showToast(sanitizeError(error, t('teamSkills.operationFailed'), t), 'error'),
    [showToast, t],
  );
  const onActionError = useCallback(
    (kind: WorkspaceActionKind, error: unknown) => {
      const fallback = kind === 'disband' ? 'teamSkills.disbandFailed' : kind === 'settings' ? 'teamSkills.settingsSaveFailed' : 'teamSkills.operationFailed';
      showToast(sanitizeError(error, t(fallback), t), 'error');
    },
    [showToast, t],
  );
  const members = useTeamMembers(workspace, refreshWorkspaceCatalog, onMembersError);
  const actions = useWorkspaceActions({ currentTeam: workspace, refreshWorkspaceCatalog, onError: onActionError });

  const confirmDisband = async () => {
    if (!(await actions.confirmDisband())) return;
    members.closeDialog();
    showToast(t('teamSkills.disbandSuccess'), 'success');
  };
  return (
    <>
      <Button size="small" icon={<span className="iconfont icon-tuanduiguanli" aria-hidden="true" />} onClick={members.openDialog}>
        {t('teamSkills.manageMembers')}
      </Button>
      <TeamManageDialog
        workspace={workspace}
        userId={userId}
        members={members}
        disband={actions}
        onConfirmDisband={() => void confirmDisband()}
        onSaveSettings={actions.saveSettings}
        onClose={members.closeDialog}
      />
    </>
  );
}
