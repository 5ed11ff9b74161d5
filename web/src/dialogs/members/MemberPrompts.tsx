// The confirmations of the manage dialog: removing a member, transferring ownership, leaving and
// disbanding. Each shows its action's busy state; cancelling clears what was pending.
import type { CloudWorkspace } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { PromptDialog } from '../../kit/PromptDialog';
import { memberDisplayName } from './memberRoles';
import type { TeamMembersState } from './useTeamMembers';

// The disband state and operations of the space's workspace actions.
export interface DisbandControls {
  pendingDisband: boolean;
  disbandBusy: boolean;
  requestDisband: () => void;
  cancelDisband: () => void;
}

export interface MemberPromptsProps {
  workspace: CloudWorkspace;
  members: TeamMembersState;
  disband: DisbandControls;
  onConfirmDisband: () => void;
}

export function MemberPrompts({ workspace, members, disband, onConfirmDisband }: MemberPromptsProps) {
  const { t } = useI18n();
  const fallback = t('teamSkills.memberFallback');
  const removal = members.pendingMemberRemoval;
  const transfer = members.pendingOwnershipTransfer;
  const busy = members.memberActionBusy;
  return (
    <>
      <PromptDialog
        open={removal !== null}
        title={t('teamSkills.removeMemberTitle')}
        description={t('teamSkills.removeMemberDescription', { name: removal === null ? '' : memberDisplayName(removal, fallback) })}
        cancelLabel={t('teamSkills.cancel')}
        confirmLabel={t('teamSkills.confirmRemoveMember')}
        confirmVariant="danger"
        busy={removal !== null && busy === removal.userId}
        onClose={() => members.setPendingMemberRemoval(null)}
        onConfirm={() => removal !== null && void members.removeMember(removal)}
      />
      <PromptDialog
        open={transfer !== null}
        title={t('teamSkills.transferOwnerTitle')}
        description={t('teamSkills.transferOwnerDescription', { name: transfer === null ? '' : memberDisplayName(transfer, fallback) })}
        cancelLabel={t('teamSkills.cancel')}
        confirmLabel={t('teamSkills.confirmTransferOwner')}
        busy={transfer !== null && busy === transfer.userId}
        onClose={() => members.setPendingOwnershipTransfer(null)}
        onConfirm={() => transfer !== null && void members.transferOwnership(transfer)}
      />
      <PromptDialog
        open={members.pendingLeave}
        title={t('teamSkills.leaveTitle', { name: workspace.name })}
        description={t('teamSkills.leaveDescription')}
        cancelLabel={t('teamSkills.cancel')}
        confirmLabel={t('teamSkills.confirmLeave')}
        confirmVariant="danger"
        busy={busy === 'leave'}
        onClose={() => members.setPendingLeave(false)}
        onConfirm={() => void members.leave()}
      />
      <PromptDialog
        open={disband.pendingDisband}
        title={t('teamSkills.disbandTitle', { name: workspace.name })}
        description={t('teamSkills.disbandDescription')}
        cancelLabel={t('teamSkills.cancel')}
        confirmLabel={t('teamSkills.confirmDisband')}
        confirmVariant="danger"
        busy={disband.disbandBusy}
        onClose={disband.cancelDisband}
        onConfirm={onConfirmDisband}
      />
    </>
  );
}
