// Which spaces a user may publish into: team spaces for the team kind, circles ("creator") for the
// circle kind, only with a publishing role, in the order the service listed them.
import { describe, expect, it } from 'vitest';

import { publishableSpaces } from './usePublishableSpaces';
import type { CloudWorkspace } from './records';
import type { PublishTargetKind } from './publishTexts';

const space = (id: string, workspaceType: CloudWorkspace['workspaceType'], role: string): CloudWorkspace =>
  ({ id, workspaceType, role, name: id, memberCount: 1, updatedAt: '', description: null, avatarUrl: null }) as CloudWorkspace;

const mixed = [
  space('personal', 'personal', 'owner'),
  space('team-owner', 'team', 'owner'),
  space('circle-viewer', 'creator', 'viewer'),
  space('team-viewer', 'team', 'viewer'),
  space('circle-member', 'creator', 'member'),
  space('team-admin', 'team', 'admin'),
  space('team-member', 'team', 'member'),
  space('circle-admin', 'creator', 'admin'),
  space('team-unknown-role', 'team', 'guest'),
];

const cases: { name: string; workspaces: CloudWorkspace[]; kind: PublishTargetKind; want: string[] }[] = [
  { name: 'teams with a publishing role, in list order', workspaces: mixed, kind: 'team', want: ['team-owner', 'team-admin', 'team-member'] },
  { name: 'circles with a publishing role, in list order', workspaces: mixed, kind: 'circle', want: ['circle-member', 'circle-admin'] },
  { name: 'a viewer publishes nowhere', workspaces: [space('t', 'team', 'viewer'), space('c', 'creator', 'viewer')], kind: 'team', want: [] },
  { name: 'the personal space is never a target', workspaces: [space('p', 'personal', 'owner')], kind: 'team', want: [] },
  { name: 'a circle is not a team', workspaces: [space('c', 'creator', 'owner')], kind: 'team', want: [] },
  { name: 'a team is not a circle', workspaces: [space('t', 'team', 'owner')], kind: 'circle', want: [] },
  { name: 'no spaces', workspaces: [], kind: 'circle', want: [] },
];

describe('publishableSpaces', () => {
  it.each(cases)('$name', ({ workspaces, kind, want }) => {
    expect(publishableSpaces(workspaces, kind).map((w) => w.id)).toEqual(want);
  });
});
