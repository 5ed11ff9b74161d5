// Reclaim through the sync provider: the native reconciliation and confirmation stubbed, the
// version lists from the stand-in, and the reclaim dialog on screen.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { anotherUserMeanwhile, endSyncTest, passTime, renderSyncProvider, syncWorld, until } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { claims, resetNativeStubs } from '../../../test-fixtures/cloud/nativeCloudStubs';
import { newSignedInUser, standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import { confirmLibraryCloudClaims, reconcileLibraryCloudClaims, refreshLibraryIdentityIndex } from '../../host/cloudCommands';
import { listLibrarySkills } from '../../host/libraryCommands';
import type { ClaimConflict, ClaimsResult, CloudClaimConfirmation } from '../../host/records/cloudRecords';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';
import { useAuthStore } from '../useAuthStore';

vi.mock('../../host/cloudCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));
vi.mock('../../host/libraryCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));

let world: SyncWorld;
const settle = (ms = 150) => passTime(ms);
const claimed = (relPath: string) => ({ relPath, slug: 's', workspaceId: 'w', cloudSkillId: 'c', versionId: 'v', versionNo: null, matchKind: 'older' as const });

function entry(relPath: string, skill: number, localHash: string): ClaimConflict {
  const seeded = world.skills[skill]!;
  const latest = seeded.versions[seeded.versions.length - 1]!;
  return {
    relPath,
    localTitle: relPath,
    slug: seeded.slug,
    workspaceId: seeded.workspaceId,
    workspaceType: skill === 0 ? 'personal' : 'team',
    cloudSkillId: seeded.id,
    cloudSkillName: seeded.slug,
    cloudSlug: seeded.slug,
    localHash,
    localUpdatedAt: new Date(Date.now() - 3 * 3_600_000).toISOString(),
    cloudLatestVersionId: latest.id,
    cloudLatestVersionNo: latest.versionNo,
    cloudLatestHash: latest.contentHash,
    listing: { name: seeded.slug, description: `Cloud ${seeded.slug}`, icon: null, version: latest.versionNo, tags: [] },
  };
}

// Runs a sync cycle: a focus more than 5 minutes after the last one.
async function cycle() {
  const before = vi.mocked(reconcileLibraryCloudClaims).mock.calls.length;
  vi.setSystemTime(Date.now() + 6 * 60_000);
  act(() => window.dispatchEvent(new Event('focus')));
  await until(() => expect(vi.mocked(reconcileLibraryCloudClaims).mock.calls.length).toBe(before + 1));
  await settle();
}

const dialog = () => screen.queryByRole('dialog', { name: 'Link cloud Skills' });
const decisionsOf = (call: number): readonly CloudClaimConfirmation[] => vi.mocked(confirmLibraryCloudClaims).mock.calls[call]?.[0].decisions ?? [];

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  world = await syncWorld([
    { space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }, { 'SKILL.md': '# Notes 2' }, { 'SKILL.md': '# Notes 3' }] },
    { space: 1, slug: 'tools', versions: [{ 'SKILL.md': '# Tools' }] },
  ]);
  useLibraryStore.setState({ libraryViews: [] });
  resetNativeStubs();
});

afterEach(endSyncTest);

describe('reconciliation', () => {
  it('sends every space with its indexed cloud skills', async () => {
    renderSyncProvider();
    await until(() => expect(reconcileLibraryCloudClaims).toHaveBeenCalledTimes(1));
    const [notes, tools] = world.skills as [SyncWorld['skills'][0], SyncWorld['skills'][0]];
    const latest = notes.versions[2]!;
    expect(vi.mocked(reconcileLibraryCloudClaims).mock.calls[0]?.[0]).toEqual({
      ownerUserId: world.user.id,
      workspaces: [
        {
          workspaceId: world.workspaces[0]?.id,
          workspaceType: 'personal',
          skills: [
            {
              cloudSkillId: notes.id,
              slug: 'notes',
              latestVersionId: latest.id,
              latestVersionNo: '1.0.2',
              latestHash: latest.contentHash,
              listing: { name: 'notes', description: null, icon: null, version: '1.0.2', tags: [] },
            },
          ],
        },
        {
          workspaceId: world.workspaces[1]?.id,
          workspaceType: 'team',
          skills: [expect.objectContaining({ cloudSkillId: tools.id, latestVersionId: tools.versions[0]?.id })],
        },
      ],
    });
  });

  it('links an entry that matches an older version by itself and offers the others in the dialog', async () => {
    const older = world.skills[0]!.versions[0]!;
    vi.mocked(reconcileLibraryCloudClaims).mockResolvedValue(
      claims({ claimed: [claimed('a')], needsConfirmation: [entry('matches-older', 0, older.contentHash), entry('edited', 1, 'local-only')] }),
    );
    vi.mocked(confirmLibraryCloudClaims).mockResolvedValue(claims({ claimed: [claimed('matches-older')] }));
    const { toasts } = renderSyncProvider();
    await until(() => expect(dialog()).not.toBeNull());

    expect(confirmLibraryCloudClaims).toHaveBeenCalledTimes(1);
    const [decision] = decisionsOf(0);
    const all = world.skills[0]!.versions;
    expect(decision).toMatchObject({
      relPath: 'matches-older',
      baseVersionId: older.id,
      baseVersionNo: '1.0.0',
      baseHash: older.contentHash,
      latestVersionId: all[2]?.id,
      latestHash: all[2]?.contentHash,
      localHash: older.contentHash,
      listing: { name: 'notes', description: 'Cloud notes', icon: null, version: '1.0.0', tags: [] },
      action: 'associate',
    });
    expect(new Set(decision?.versions)).toEqual(new Set(all.map((v) => ({ versionId: v.id, versionNo: v.versionNo, contentHash: v.contentHash }))));
    expect(decisionsOf(0)).toHaveLength(1);
    expect(toasts).toContainEqual(['Synced cloud links for 2 Skills', 'success']);
    expect(listLibrarySkills).toHaveBeenCalledWith(true, world.user.id);
    expect(refreshLibraryIdentityIndex).toHaveBeenCalledWith(world.user.id);

    const shown = dialog()!;
    expect(within(shown).getByRole('button', { name: 'Team 1 (1)' })).toHaveProperty('ariaPressed', 'true');
    expect(within(shown).getByRole('button', { name: 'edited' })).toBeTruthy();
    expect(within(shown).getByText('Cloud tools')).toBeTruthy();
    expect(within(shown).getByText('edited 3 hours ago')).toBeTruthy();
    expect(within(shown).queryByRole('button', { name: 'matches-older' })).toBeNull();
  });

  it('leaves an entry for the user when its versions cannot be listed', async () => {
    const notes = world.skills[0]!;
    await standinControl().fault({ method: 'GET', path: `/v1/workspaces/${notes.workspaceId}/skills/${notes.id}/versions`, bearer: world.user.session.accessToken, status: 503 });
    vi.mocked(reconcileLibraryCloudClaims).mockResolvedValue(claims({ needsConfirmation: [entry('older', 0, notes.versions[0]!.contentHash)] }));
    const { toasts } = renderSyncProvider();
    await until(() => expect(dialog()).not.toBeNull());
    expect(within(dialog()!).getByRole('button', { name: 'older' })).toBeTruthy();
    expect(confirmLibraryCloudClaims).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it('shows the summary of conflicts and errors once per change of the counts', async () => {
    const conflict = entry('taken', 0, 'h');
    const counts = [
      claims({ conflicts: [conflict] }),
      claims({ conflicts: [conflict] }),
      claims({ conflicts: [conflict], errors: [{ relPath: 'x', message: '库记录不存在' }] }),
      claims(),
      claims({ conflicts: [conflict] }),
    ];
    for (const answer of counts) vi.mocked(reconcileLibraryCloudClaims).mockResolvedValueOnce(answer);
    const { toasts } = renderSyncProvider();
    await until(() => expect(reconcileLibraryCloudClaims).toHaveBeenCalledTimes(1));
    await settle();
    for (let run = 1; run < counts.length; run += 1) await cycle();
    expect(toasts).toEqual([
      ['Sync finished: 1 link conflicts, 0 failed.', 'warning'],
      ['Sync finished: 1 link conflicts, 1 failed.', 'warning'],
      ['Sync finished: 1 link conflicts, 0 failed.', 'warning'],
    ]);
  });

  it('tells the user when the reconciliation fails and tries again at the next cycle', async () => {
    vi.mocked(reconcileLibraryCloudClaims).mockRejectedValueOnce('database is locked');
    const { toasts } = renderSyncProvider();
    await until(() => expect(toasts).toEqual([['Failed to sync cloud links', 'error']]));
    await cycle();
    expect(toasts).toHaveLength(1);
  });

  it('drops the answer of a reconciliation that a change of user overtook', async () => {
    let answer: (result: ClaimsResult) => void = () => undefined;
    vi.mocked(reconcileLibraryCloudClaims).mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const { toasts } = renderSyncProvider();
    await until(() => expect(reconcileLibraryCloudClaims).toHaveBeenCalledTimes(1));
    const other = await newSignedInUser('other');
    act(() => {
      useAuthStore.getState().setSession({ ...other.session });
      useWorkspaceStore.getState().activateWorkspaceScope(other.id);
    });
    await act(async () => answer(claims({ claimed: [claimed('a')], needsConfirmation: [entry('late', 1, 'h')], conflicts: [entry('c', 0, 'h')] })));
    await settle();
    expect(dialog()).toBeNull();
    expect(toasts).toEqual([]);
    expect(confirmLibraryCloudClaims).not.toHaveBeenCalled();
  });
});

describe('the reclaim dialog', () => {
  async function openWith(...entries: ClaimConflict[]) {
    vi.mocked(reconcileLibraryCloudClaims).mockResolvedValue(claims({ needsConfirmation: entries, cloudMissing: [], conflicts: [] }));
    const rendered = renderSyncProvider();
    await until(() => expect(dialog()).not.toBeNull());
    return rendered;
  }
  const card = (name: string) => within(dialog()!).getByRole('button', { name });

  it('links the selected cards with the latest version as base and never offers the others again', async () => {
    vi.mocked(confirmLibraryCloudClaims).mockResolvedValue(claims({ claimed: [claimed('first')] }));
    const { toasts } = await openWith(entry('first', 0, 'l1'), entry('second', 0, 'l2'));
    fireEvent.click(card('first'));
    expect(card('first')).toHaveProperty('ariaPressed', 'true');
    await act(async () => fireEvent.click(within(dialog()!).getByRole('button', { name: 'Link selected' })));
    await until(() => expect(dialog()).toBeNull());
    const latest = world.skills[0]!.versions[2]!;
    expect(decisionsOf(0)).toEqual([
      expect.objectContaining({ relPath: 'first', baseVersionId: latest.id, baseHash: latest.contentHash, baseVersionNo: '1.0.2', versions: [] }),
    ]);
    expect(toasts).toContainEqual(['Synced cloud links for 1 Skills', 'success']);

    // The native side still reports the unselected card; it stays away.
    vi.mocked(reconcileLibraryCloudClaims).mockResolvedValue(claims({ needsConfirmation: [entry('second', 0, 'l2')] }));
    await cycle();
    expect(dialog()).toBeNull();
    // Its content changed: it is a new candidate.
    vi.mocked(reconcileLibraryCloudClaims).mockResolvedValue(claims({ needsConfirmation: [entry('second', 0, 'l3')] }));
    await cycle();
    expect(dialog()).not.toBeNull();
  });

  it('keeps a card whose confirmation failed', async () => {
    vi.mocked(confirmLibraryCloudClaims).mockResolvedValue(claims({ claimed: [claimed('first')], errors: [{ relPath: 'second', message: '本地内容已变化，请重新扫描后确认' }] }));
    await openWith(entry('first', 0, 'l1'), entry('second', 0, 'l2'));
    fireEvent.click(card('first'));
    fireEvent.click(card('second'));
    await act(async () => fireEvent.click(within(dialog()!).getByRole('button', { name: 'Link selected' })));
    await until(() => expect(within(dialog()!).queryByRole('button', { name: 'first' })).toBeNull());
    expect(card('second')).toHaveProperty('ariaPressed', 'false');
  });

  it('reports a confirmation that linked nothing, and cannot be closed while busy', async () => {
    let answer: (result: ClaimsResult) => void = () => undefined;
    vi.mocked(confirmLibraryCloudClaims).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const { toasts } = await openWith(entry('only', 0, 'l1'));
    fireEvent.click(card('only'));
    fireEvent.click(within(dialog()!).getByRole('button', { name: 'Link selected' }));
    expect(within(dialog()!).getByRole('button', { name: 'Cancel' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(dialog()).not.toBeNull();
    await act(async () => answer(claims({ errors: [{ relPath: 'only', message: '库实体已不存在' }] })));
    expect(toasts).toEqual([['Failed to sync cloud links', 'error']]);
    expect(card('only')).toBeTruthy();
  });

  it('offers passed-over cards again after another user signed in meanwhile', async () => {
    await openWith(entry('first', 0, 'l1'));
    fireEvent.click(within(dialog()!).getByRole('button', { name: 'Cancel' }));
    await anotherUserMeanwhile(world);
    await until(() => expect(dialog()).not.toBeNull());
    expect(within(dialog()!).getByRole('button', { name: 'first' })).toBeTruthy();
  });

  it('closing passes over every card for this user', async () => {
    await openWith(entry('first', 0, 'l1'), entry('second', 1, 'l2'));
    expect(within(dialog()!).getByRole('button', { name: 'Personal (1)' })).toHaveProperty('ariaPressed', 'true');
    fireEvent.click(within(dialog()!).getByRole('button', { name: 'Cancel' }));
    expect(dialog()).toBeNull();
    await cycle();
    expect(dialog()).toBeNull();
    expect(confirmLibraryCloudClaims).not.toHaveBeenCalled();
  });
});
