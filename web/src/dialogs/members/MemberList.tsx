// The member list of the Members tab: a header with the count and one row per member, in the
// service's order, marked busy while the members load.
import type { WorkspaceMember, WorkspaceRole } from '../../cloud/records';
import { useI18n } from '../../i18n/useI18n';
import { memberDisplayName } from './memberRoles';
import { TeamMemberRow } from './TeamMemberRow';
import type { TeamMembersState } from './useTeamMembers';

export function MemberList({ members, userId, userRole }: { members: TeamMembersState; userId: string; userRole: WorkspaceRole }) {
  const { t } = useI18n();
  const fallback = t('teamSkills.memberFallback');
  const busy = members.memberActionBusy;
  return (
    <section className="team-manage-dialog__members">
      <h3 className="team-manage-dialog__members-header">{t('teamSkills.membersCount', { count: members.members.length })}</h3>
      <ul className="team-manage-dialog__member-list" aria-busy={members.membersLoading}>
        {members.members.map((member: WorkspaceMember) => (
          <TeamMemberRow
            key={member.userId}
            member={member}
            name={memberDisplayName(member, fallback)}
            userId={userId}
            userRole={userRole}
            rowBusy={busy === member.userId}
            leaving={busy === 'leave'}
            onChangeRole={(target, role) => void members.changeRole(target, role)}
            onRemove={members.setPendingMemberRemoval}
            onTransfer={members.setPendingOwnershipTransfer}
            onLeave={() => members.setPendingLeave(true)}
          />
        ))}
      </ul>
    </section>
  );
}
