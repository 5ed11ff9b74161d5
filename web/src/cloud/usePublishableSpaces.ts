// The spaces the signed-in user may publish skills into: team spaces, or separately circles
// ("creator" spaces), where the user's role is owner, admin or member. Viewers only read.
import { useMemo } from 'react';

import { useWorkspaceStore } from '../stores/useWorkspaceStore';
import type { PublishTargetKind } from './publishTexts';
import type { CloudWorkspace } from './records';

const publishingRoles: ReadonlySet<string> = new Set(['owner', 'admin', 'member']);
const typeOfKind = { team: 'team', circle: 'creator' } as const;

export function publishableSpaces(workspaces: readonly CloudWorkspace[], kind: PublishTargetKind): CloudWorkspace[] {
  return workspaces.filter((w) => w.workspaceType === typeOfKind[kind] && publishingRoles.has(w.role));
}

const none: CloudWorkspace[] = [];

// The store's spaces only count while they are the given user's.
export function usePublishableSpaces(ownerUserId: string | null, kind: PublishTargetKind): CloudWorkspace[] {
  const owner = useWorkspaceStore((state) => state.ownerUserId);
  const workspaces = useWorkspaceStore((state) => state.workspaces) as unknown as CloudWorkspace[];
  const mine = ownerUserId !== null && owner === ownerUserId ? workspaces : none;
  return useMemo(() => publishableSpaces(mine, kind), [mine, kind]);
}
