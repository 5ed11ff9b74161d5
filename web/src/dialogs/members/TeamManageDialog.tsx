// The manage dialog of a team space or circle: a Members tab (invitation link, QR card of a
// circle, member list) and a Space Settings tab (picture, name, description, disbanding).
import { useEffect, useId, useState } from 'react';

import type { CloudWorkspace, WorkspaceChange } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { classNames } from '../../kit/classNames';
import { Dialog } from '../../kit/Dialog';
import { useToast } from '../../kit/toastContext';
import { InviteQrDialog } from './InviteQrDialog';
import { InviteSection } from './InviteSection';
import { MemberList } from './MemberList';
import { MemberPrompts } from './MemberPrompts';
import type { DisbandControls } from './MemberPrompts';
import { SettingsTab } from './SettingsTab';
import { useInviteLink } from './useInviteLink';
import { useSpaceSettingsForm } from './useSpaceSettingsForm';
import type { TeamMembersState } from './useTeamMembers';

type Tab = 'members' | 'settings';

export interface TeamManageDialogProps {
  workspace: CloudWorkspace;
  userId: string;
  members: TeamMembersState;
  disband: DisbandControls;
  onConfirmDisband: () => void;
  onSaveSettings: (change: WorkspaceChange) => Promise<unknown>;
  onClose: () => void;
}

export function TeamManageDialog(props: TeamManageDialogProps) {
  const { workspace, userId, members, disband, onSaveSettings, onClose } = props;
  const { t } = useI18n();
  const { showToast } = useToast();
  const open = members.open;
  const [tab, setTab] = useState<Tab>('members');
  const invite = useInviteLink(workspace, open, t, showToast);
  const form = useSpaceSettingsForm(workspace, open, onSaveSettings);
  const ids = useId();

  useEffect(() => setTab('members'), [open, workspace.id]);

  const closeUnlessBusy = () => {
    if (members.memberActionBusy === null && !disband.disbandBusy) onClose();
  };
  const tabButton = (value: Tab, label: string) => (
    <button
      type="button"
      role="tab"
      id={`${ids}-${value}-tab`}
      aria-selected={tab === value}
      aria-controls={`${ids}-${value}-panel`}
      className={classNames('team-manage-dialog__tab', tab === value && 'team-manage-dialog__tab--active')}
      onClick={() => setTab(value)}
    >
      {label}
    </button>
  );
  const description =
    workspace.workspaceType === 'creator' ? t('teamSkills.manageMembersDescriptionCreator') : t('teamSkills.manageMembersDescriptionTeam');

  return (
    <>
      <Dialog
        open={open}
        title={
          <span className="team-manage-dialog__tabs" role="tablist" aria-label={t('teamSkills.manageMembers')}>
            {tabButton('members', t('teamSkills.manageMembers'))}
            {tabButton('settings', t('teamSkills.settingsTab'))}
          </span>
        }
        description={description}
        className={classNames('team-manage-dialog ui-dialog--form velmor-scrollbar-hidden', tab === 'settings' && 'team-manage-dialog--settings')}
        closeOnEscape={members.memberActionBusy === null && !disband.disbandBusy}
        onClose={closeUnlessBusy}
      >
        <div role="tabpanel" id={`${ids}-${tab}-panel`} aria-labelledby={`${ids}-${tab}-tab`} className="team-manage-dialog__panel">
          {tab === 'members' ? (
            <>
              <InviteSection workspace={workspace} userRole={workspace.role} invite={invite} />
              <MemberList members={members} userId={userId} userRole={workspace.role} />
            </>
          ) : (
            <SettingsTab
              workspace={workspace}
              userRole={workspace.role}
              form={form}
              disbandDisabled={members.memberActionBusy !== null}
              onRequestDisband={disband.requestDisband}
            />
          )}
        </div>
      </Dialog>
      <InviteQrDialog open={open && invite.qrLink !== null} workspace={workspace} link={invite.qrLink} onClose={invite.closeQr} />
      <MemberPrompts workspace={workspace} members={members} disband={disband} onConfirmDisband={props.onConfirmDisband} />
    </>
  );
}
