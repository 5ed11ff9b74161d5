// The sync provider against the stand-in with the native side stubbed: a space whose index fails,
// the version observer, and the update banner with its batch update.
import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { anotherUserMeanwhile, endSyncTest, linkedView, passTime, publishVersion, renderSyncProvider, syncWorld, until } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { resetNativeStubs } from '../../../test-fixtures/cloud/nativeCloudStubs';
import { standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import {
  observeLibraryCloudVersions,
  reconcileLibraryCloudClaims,
  refreshLibraryIdentityIndex,
  updateManagedCloudSkill,
} from '../../host/cloudCommands';
import { listLibrarySkills } from '../../host/libraryCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';

vi.mock('../../host/cloudCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));
vi.mock('../../host/libraryCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));

let world: SyncWorld;
const settle = (ms = 150) => passTime(ms);
const version = (skill: number, index: number) => world.skills[skill]?.versions[index] as { id: string; contentHash: string };
const bannerTitle = (count: number) => `${count} Skills have cloud updates`;

// The library as the native side lists it; the stubbed listing answers with it.
function setLibrary(views: LibrarySkillListItem[]) {
  vi.mocked(listLibrarySkills).mockResolvedValue(views);
  act(() => useLibraryStore.setState({ libraryViews: views }));
}

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  world = await syncWorld([
    { space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }, { 'SKILL.md': '# Notes 2' }] },
    { space: 1, slug: 'tools', versions: [{ 'SKILL.md': '# Tools' }, { 'SKILL.md': '# Tools 2', 'run.sh': 'echo' }] },
    { space: 0, slug: 'plain', versions: [{ 'SKILL.md': '# Plain' }, { 'SKILL.md': '# Plain 2' }] },
  ]);
  useLibraryStore.setState({ libraryViews: [] });
  resetNativeStubs();
});

afterEach(endSyncTest);

describe('a space whose index fails', () => {
  it('holds back reconciliation and observation while the loaded space still feeds the banner', async () => {
    const team = world.workspaces[1]?.id;
    await standinControl().fault({ method: 'GET', path: `/v1/workspaces/${team}/skills/sync-index`, bearer: world.user.session.accessToken, status: 500, times: -1 });
    setLibrary([linkedView('lib-notes', world.skills[0]!, { contentHash: version(0, 0).contentHash, base: version(0, 0) })]);
    renderSyncProvider();
    expect(await screen.findByText(bannerTitle(1))).toBeTruthy();
    await settle(300);
    expect(reconcileLibraryCloudClaims).not.toHaveBeenCalled();
    expect(observeLibraryCloudVersions).not.toHaveBeenCalled();
    expect(refreshLibraryIdentityIndex).not.toHaveBeenCalled();
  });
});

describe('the version observer', () => {
  it('records each new set of cloud versions once, then lists the library again', async () => {
    const notes = world.skills[0]!;
    setLibrary([
      linkedView('lib-notes', notes, { contentHash: 'local-edit', base: version(0, 0) }),
      linkedView('lib-plain', world.skills[2]!, { contentHash: version(2, 1).contentHash, base: version(2, 1) }),
    ]);
    renderSyncProvider();
    await until(() => expect(observeLibraryCloudVersions).toHaveBeenCalledTimes(1));
    expect(observeLibraryCloudVersions).toHaveBeenCalledWith([
      { cloudSkillId: notes.id, latestVersion: version(0, 1).id, latestHash: version(0, 1).contentHash },
    ]);
    await until(() => expect(listLibrarySkills).toHaveBeenCalledWith(true, world.user.id));
    // The same set again (the native side has not recorded it, so the listing still shows it).
    setLibrary([...useLibraryStore.getState().libraryViews]);
    await settle();
    expect(observeLibraryCloudVersions).toHaveBeenCalledTimes(1);
  });

  it('tries a failed recording again at the next change of its inputs', async () => {
    vi.mocked(observeLibraryCloudVersions).mockRejectedValueOnce('database is locked');
    const views = [linkedView('lib-notes', world.skills[0]!, { contentHash: 'edit', base: version(0, 0) })];
    setLibrary(views);
    renderSyncProvider();
    await until(() => expect(observeLibraryCloudVersions).toHaveBeenCalledTimes(1));
    await settle();
    expect(listLibrarySkills).not.toHaveBeenCalled();
    setLibrary([...views]);
    await until(() => expect(observeLibraryCloudVersions).toHaveBeenCalledTimes(2));
  });
});

describe('the update banner', () => {
  function updatable() {
    return [
      // Unchanged since its base, and the cloud is ahead.
      linkedView('lib-notes', world.skills[0]!, { contentHash: version(0, 0).contentHash, base: version(0, 0) }),
      // Changed locally.
      linkedView('lib-edited', world.skills[2]!, { contentHash: 'local-edit', base: version(2, 0) }),
      // The cloud's latest version holds an executable file.
      linkedView('lib-tools', world.skills[1]!, { contentHash: version(1, 0).contentHash, base: version(1, 0) }),
    ];
  }

  it('offers only unmodified skills without executable files, and "Later" hides it until the updates change', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    setLibrary(updatable());
    renderSyncProvider();
    expect(await screen.findByText(bannerTitle(1))).toBeTruthy();
    expect(screen.getByText('Batch update only covers unmodified Skills without executable files.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByRole('status')).toBeNull();

    // A further skill becomes updatable.
    setLibrary([...updatable(), linkedView('lib-plain', world.skills[2]!, { contentHash: version(2, 0).contentHash, base: version(2, 0) })]);
    expect(await screen.findByText(bannerTitle(2))).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));

    // A cloud skill gets another newer version: the next cycle's index shows the banner again.
    await publishVersion(world.skills[0]!, { 'SKILL.md': '# Notes 3' }, '1.0.2');
    vi.setSystemTime(Date.now() + 6 * 60_000);
    act(() => window.dispatchEvent(new Event('focus')));
    expect(await screen.findByText(bannerTitle(2))).toBeTruthy();
    vi.useRealTimers();
  });

  it('"Later" lasts until another user signs in', async () => {
    setLibrary(updatable());
    renderSyncProvider();
    fireEvent.click(await screen.findByRole('button', { name: 'Later' }));
    await anotherUserMeanwhile(world);
    expect(await screen.findByText(bannerTitle(1))).toBeTruthy();
  });

  it('"Update all" updates each skill once, counts the outcome and shows the banner again while updates remain', async () => {
    setLibrary(updatable());
    const { toasts } = renderSyncProvider();
    fireEvent.click(await screen.findByRole('button', { name: 'Update all' }));
    await until(() => expect(toasts).toContainEqual(['Update finished: 1 succeeded, 0 failed, 0 skipped.', 'success']));
    expect(vi.mocked(updateManagedCloudSkill).mock.calls.map(([args]) => [args.librarySkillId, args.cloudVersionId, args.force])).toEqual([
      ['lib-notes', version(0, 1).id, false],
    ]);
    const files = vi.mocked(updateManagedCloudSkill).mock.calls[0]?.[0].files ?? [];
    expect(files.map((file) => [file.path, new TextDecoder().decode(file.content)])).toEqual([['SKILL.md', '# Notes 2']]);
    expect(listLibrarySkills).toHaveBeenCalledWith(true, world.user.id);
    // The stubbed native side did not change the listing, so the skill is still updatable.
    expect(screen.getByText(bannerTitle(1))).toBeTruthy();
  });
});
