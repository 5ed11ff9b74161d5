// The choice of team spaces or circles to publish a skill into: one check box per space with its
// name and picture. Every opening starts with nothing chosen.
import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';

import type { CloudWorkspace } from '../../cloud/records';
import { WorkspaceAvatar } from '../../skills/WorkspaceAvatar';
import { AgentTargetDialog } from '../device/AgentTargetDialog';

export type PickableSpace = Pick<CloudWorkspace, 'id' | 'name' | 'workspaceType' | 'avatarUrl'>;

export interface SpacePickerDialogProps<S extends PickableSpace> {
  open: boolean;
  teams: readonly S[];
  title: ReactNode;
  description?: ReactNode;
  confirmLabel: ReactNode;
  cancelLabel: ReactNode;
  busy?: boolean;
  onClose: () => void;
  // The chosen spaces in the order of the list.
  onConfirm: (chosen: S[]) => void;
}

export function SpacePickerDialog<S extends PickableSpace>(props: SpacePickerDialogProps<S>) {
  const { open, teams, busy = false } = props;
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => {
    if (open) setChosen(new Set());
  }, [open]);

  const toggle = (key: string, checked: boolean) =>
    setChosen((current) => {
      const next = new Set(current);
      if (checked) next.add(key);
      else next.delete(key);
      return next;
    });

  return (
    <AgentTargetDialog
      open={open}
      title={props.title}
      description={props.description}
      className="space-picker-dialog"
      options={teams.map((space) => ({ key: space.id, kind: 'agent' as const, label: space.name, icon: <WorkspaceAvatar workspace={space} className="space-picker-dialog__avatar" /> }))}
      selectionMode="multi"
      selectedKeys={chosen}
      onSelectionChange={toggle}
      busy={busy}
      confirmLabel={props.confirmLabel}
      cancelLabel={props.cancelLabel}
      onClose={props.onClose}
      onConfirm={() => props.onConfirm(teams.filter((space) => chosen.has(space.id)))}
    />
  );
}
