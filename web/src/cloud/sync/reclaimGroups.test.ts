import { describe, expect, it } from 'vitest';

import type { ClaimConflict } from '../../host/records/cloudRecords';
import { groupCandidates } from './reclaimGroups';

const candidate = (relPath: string, workspaceId: string) => ({ relPath, workspaceId }) as ClaimConflict;

describe('groupCandidates', () => {
  it('groups by space in order of first appearance, labelled by name or else by id', () => {
    const groups = groupCandidates(
      [candidate('a', 'team'), candidate('b', 'personal'), candidate('c', 'team'), candidate('d', 'gone')],
      new Map([
        ['personal', 'Personal'],
        ['team', 'Design'],
      ]),
    );
    expect(groups.map((g) => [g.label, g.candidates.map((c) => c.relPath)])).toEqual([
      ['Design', ['a', 'c']],
      ['Personal', ['b']],
      ['gone', ['d']],
    ]);
  });
});
