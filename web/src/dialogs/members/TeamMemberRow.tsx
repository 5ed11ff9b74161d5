// One row of the member list: avatar, display name and the role control the signed-in user gets
// for that member (the role as text, the role menu, or the own row's "Leave team").
import type { WorkspaceMember, WorkspaceRole } from '../../cloud/records';
import { useUserAvatar } from '../../cloud/userAvatar';
import { useI18n } from '../../i18n/useI18n';
import { assignableRoles, canTransferOwnership, memberRowControl, roleTextKey } from './memberRoles';
import type { InviteRole } from './memberRoles';
import { RoleMenu } from './RoleMenu';
import type { RoleMenuItem } from './RoleMenu';

export interface TeamMemberRowProps {
  member: WorkspaceMember;
  name: string;
  userId: string;
  userRole: WorkspaceRole;
  rowBusy: boolean;
  leaving: boolean;
  onChangeRole: (member: WorkspaceMember, role: InviteRole) => void;
  onRemove: (member: WorkspaceMember) => void;
  onTransfer: (member: WorkspaceMember) => void;
  onLeave: () => void;
}

function manageItems(props: TeamMemberRowProps, label: (role: WorkspaceRole) => string, texts: { transfer: string; remove: string }): RoleMenuItem[] {
  const { member, userRole, rowBusy } = props;
  const items: RoleMenuItem[] = assignableRoles(userRole).map((role) => ({
    key: role,
    label: label(role),
    selected: member.role === role,
    disabled: rowBusy,
    action: () => props.onChangeRole(member, role),
  }));
  const transfer = canTransferOwnership(userRole);
  if (transfer) {
    items.push({ key: 'transfer', label: texts.transfer, disabled: rowBusy, separatorBefore: true, action: () => props.onTransfer(member) });
  }
  items.push({ key: 'remove', label: texts.remove, danger: true, disabled: rowBusy, separatorBefore: !transfer, action: () => props.onRemove(member) });
  return items;
}

export function TeamMemberRow(props: TeamMemberRowProps) {
  const { member, name, userId, userRole, leaving } = props;
  const { t } = useI18n();
  const avatar = useUserAvatar(member.avatarUrl, member.userId).url;
  const roleLabel = (role: WorkspaceRole) => t(roleTextKey(role));
  const accessibleLabel = t('teamSkills.changeMemberRole', { name });
  const control = memberRowControl(userRole, userId, member);
  return (
    <li className="team-manage-dialog__member-row">
      <img className="team-manage-dialog__member-avatar" src={avatar} alt="" />
      <span className="team-manage-dialog__member-name">{name}</span>
      {control === 'static' && <span className="team-manage-dialog__role-static">{roleLabel(member.role)}</span>}
      {control === 'manage' && (
        <RoleMenu
          label={accessibleLabel}
          triggerText={roleLabel(member.role)}
          items={manageItems(props, roleLabel, { transfer: t('teamSkills.transferOwner'), remove: t('teamSkills.removeMember') })}
        />
      )}
      {control === 'leave' && (
        <RoleMenu
          label={accessibleLabel}
          triggerText={roleLabel(member.role)}
          items={[{ key: 'leave', label: t('teamSkills.leaveTeam'), danger: true, disabled: leaving, action: props.onLeave }]}
        />
      )}
    </li>
  );
}
