// The invitation block of the Members tab: the role a person joining through the link gets, the
// circle's QR code button, "Copy link", and the link's validity with "End validity".
import type { CloudWorkspace, WorkspaceRole } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { DropdownSelect } from '../../kit/DropdownSelect';
import { assignableRoles, formatInviteDate, roleDescriptionKey, roleTextKey } from './memberRoles';
import type { InviteLinkState } from './useInviteLink';

export function InviteSection({ workspace, userRole, invite }: { workspace: CloudWorkspace; userRole: WorkspaceRole; invite: InviteLinkState }) {
  const { t } = useI18n();
  const options = assignableRoles(userRole).map((role) => ({
    value: role,
    label: t(roleTextKey(role)),
    description: t(roleDescriptionKey(role)),
  }));
  const waiting = invite.linkLoading;
  return (
    <section className="team-manage-dialog__invite">
      <div className="team-manage-dialog__invite-row">
        <DropdownSelect
          className="team-manage-dialog__invite-field"
          menuClassName="team-manage-dialog__invite-select"
          label={t('teamSkills.inviteLinkRole')}
          value={invite.inviteRole}
          options={options}
          disabled={waiting}
          onChange={invite.changeInviteRole}
        />
        {workspace.workspaceType === 'creator' && (
          <Button className="team-manage-dialog__invite-qr" disabled={waiting} onClick={() => void invite.showQr()}>
            {t('teamSkills.qrGenerate')}
          </Button>
        )}
        <Button
          className="team-manage-dialog__invite-copy"
          variant="primary"
          disabled={waiting}
          busy={invite.inviteBusy}
          onClick={() => void invite.copyLink()}
        >
          {t('teamSkills.inviteLinkCopy')}
        </Button>
      </div>
      <p className="team-manage-dialog__invite-meta">
        {invite.link !== null ? (
          <>
            <span>{t('teamSkills.inviteLinkCurrent', { date: formatInviteDate(invite.link.expiresAt) })}</span>
            <Button variant="ghost" size="small" onClick={() => void invite.endLink()}>
              {t('teamSkills.inviteLinkEnd')}
            </Button>
          </>
        ) : (
          t('teamSkills.inviteLinkDescription')
        )}
      </p>
    </section>
  );
}
