// The batch update's choice of skills and its run against the stand-in, the native update stubbed.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { endSyncTest, linkedView, syncWorld } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import { updateManagedCloudSkill } from '../../host/cloudCommands';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';
import { updatableViews, updateAllViews, updateSignature } from './batchUpdate';
import type { SyncItem } from './syncIndex';

vi.mock('../../host/cloudCommands', () => ({ updateManagedCloudSkill: vi.fn() }));

let world: SyncWorld;
const version = (skill: number, index: number) => world.skills[skill]?.versions[index] as { id: string; contentHash: string };

function item(skill: number, latest: { id: string; contentHash: string }, hasExecutable = false): SyncItem {
  const seeded = world.skills[skill]!;
  return {
    skillId: seeded.id,
    workspaceId: seeded.workspaceId,
    name: seeded.slug,
    slug: seeded.slug,
    description: null,
    icon: null,
    tags: [],
    latestVersionId: latest.id,
    latestVersionNo: null,
    latestContentHash: latest.contentHash,
    hasExecutable,
  };
}

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  world = await syncWorld(
    [
      { space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }, { 'SKILL.md': '# Notes 2' }] },
      { space: 0, slug: 'tools', versions: [{ 'SKILL.md': '# Tools' }, { 'SKILL.md': '# Tools 2', 'run.sh': 'echo' }] },
    ],
    0,
  );
  vi.mocked(updateManagedCloudSkill).mockReset().mockResolvedValue(null);
});

afterEach(endSyncTest);

describe('updatableViews', () => {
  it('keeps linked skills that are unchanged since their base and behind a cloud version without executables', () => {
    const notes = world.skills[0]!;
    const behind = linkedView('behind', notes, { contentHash: version(0, 0).contentHash, base: version(0, 0) });
    const views = [
      behind,
      linkedView('edited', notes, { contentHash: 'local', base: version(0, 0) }),
      linkedView('current', notes, { contentHash: version(0, 1).contentHash, base: version(0, 1) }),
      linkedView('tools', world.skills[1]!, { contentHash: version(1, 0).contentHash, base: version(1, 0) }),
      { ...behind, id: 'unlinked', attribution: null },
      { ...behind, id: 'unindexed', attribution: { ...behind.attribution!, cloudSkillId: 'elsewhere' } },
    ];
    const index = new Map([
      [notes.id, item(0, version(0, 1))],
      [world.skills[1]!.id, item(1, version(1, 1), true)],
    ]);
    expect(updatableViews(views, index).map((view) => view.id)).toEqual(['behind']);
  });

  it('signs the set of updates by view and latest version, in any order', () => {
    const a = linkedView('a', world.skills[0]!, { contentHash: 'x', base: version(0, 0) });
    const b = linkedView('b', world.skills[1]!, { contentHash: 'y', base: version(1, 0) });
    const index = new Map([
      [world.skills[0]!.id, item(0, version(0, 1))],
      [world.skills[1]!.id, item(1, version(1, 1))],
    ]);
    expect(updateSignature([a, b], index)).toBe(updateSignature([b, a], index));
    expect(updateSignature([a, b], index)).toBe(`a:${version(0, 1).id}\u0000b:${version(1, 1).id}`);
  });
});

describe('updateAllViews', () => {
  const behind = () => linkedView('notes', world.skills[0]!, { contentHash: version(0, 0).contentHash, base: version(0, 0) });

  it('skips a skill whose latest version is missing from the list or holds an executable file', async () => {
    const tools = linkedView('tools', world.skills[1]!, { contentHash: version(1, 0).contentHash, base: version(1, 0) });
    const index = new Map([
      [world.skills[0]!.id, item(0, { id: 'not-yet-listed', contentHash: 'h' })],
      // The index claims no executable file, but the version itself holds one.
      [world.skills[1]!.id, item(1, version(1, 1))],
    ]);
    await expect(updateAllViews(world.user.id, [behind(), tools, { ...behind(), attribution: null }], index)).resolves.toEqual({
      success: 0,
      failed: 0,
      skipped: 3,
    });
    expect(updateManagedCloudSkill).not.toHaveBeenCalled();
  });

  it('counts a failed version list or a failed update and goes on with the next skill', async () => {
    const notes = world.skills[0]!;
    await standinControl().fault({
      method: 'GET',
      path: `/v1/workspaces/${notes.workspaceId}/skills/${notes.id}/versions`,
      bearer: world.user.session.accessToken,
      status: 503,
    });
    vi.mocked(updateManagedCloudSkill).mockRejectedValueOnce('本地库内容已修改，需先处理冲突，未执行更新');
    const index = new Map([[notes.id, item(0, version(0, 1))]]);
    const views = [behind(), { ...behind(), id: 'second' }, { ...behind(), id: 'third' }];
    await expect(updateAllViews(world.user.id, views, index)).resolves.toEqual({ success: 1, failed: 2, skipped: 0 });
    expect(vi.mocked(updateManagedCloudSkill).mock.calls.map(([args]) => args.librarySkillId)).toEqual(['second', 'third']);
  });
});
