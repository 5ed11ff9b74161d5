// The stand-in failing or answering slowly in each step of a sync cycle: the cycles after it run
// normally, nothing is sent twice and nothing is written twice.
import { act } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { endSyncTest, linkedView, passTime, publishVersion, renderSyncProvider, syncWorld } from '../../../test-fixtures/cloud/syncHarness';
import type { SyncWorld } from '../../../test-fixtures/cloud/syncHarness';
import { claims, resetNativeStubs } from '../../../test-fixtures/cloud/nativeCloudStubs';
import { eventually, requestsTo, standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import {
  confirmLibraryCloudClaims,
  observeLibraryCloudVersions,
  reconcileLibraryCloudClaims,
} from '../../host/cloudCommands';
import { listLibrarySkills } from '../../host/libraryCommands';
import type { ClaimConflict, LibraryCloudObservation } from '../../host/records/cloudRecords';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { replaceApiBaseUrlPoolForTests } from '../apiClient';
import { enqueueCleanup, installationCleanupKey } from '../installationCleanup';

vi.mock('../../host/cloudCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));
vi.mock('../../host/libraryCommands', () => import('../../../test-fixtures/cloud/nativeCloudStubs'));

let world: SyncWorld;
const token = () => world.user.session.accessToken;
const skill = () => world.skills[0]!;
const paths = {
  index: () => `/v1/workspaces/${skill().workspaceId}/skills/sync-index`,
  versions: () => `/v1/workspaces/${skill().workspaceId}/skills/${skill().id}/versions`,
  uninstall: () => `/v1/workspaces/${skill().workspaceId}/skills/${skill().id}/installations/uninstall`,
};
const count = async (path: string, method: string) => (await requestsTo(token(), path, method)).length;

async function cycle() {
  vi.setSystemTime(Date.now() + 6 * 60_000);
  act(() => window.dispatchEvent(new Event('focus')));
}

// A native side that keeps what it is told: observed versions show in the listing, and a linked
// entry is no longer offered for confirmation.
function nativeLibrary(entry: ClaimConflict) {
  let views: LibrarySkillListItem[] = [];
  let linked = false;
  let offering = false;
  vi.mocked(listLibrarySkills).mockImplementation(async () => views);
  vi.mocked(observeLibraryCloudVersions).mockImplementation(async (observations: readonly LibraryCloudObservation[]) => {
    views = views.map((view) => {
      const seen = observations.find((o) => o.cloudSkillId === view.attribution?.cloudSkillId);
      return seen && view.attribution ? { ...view, attribution: { ...view.attribution, latestCloudVersion: seen.latestVersion, latestCloudHash: seen.latestHash } } : view;
    });
    return null;
  });
  vi.mocked(reconcileLibraryCloudClaims).mockImplementation(async () => claims({ needsConfirmation: offering && !linked ? [entry] : [] }));
  vi.mocked(confirmLibraryCloudClaims).mockImplementation(async ({ decisions }) => {
    linked = true;
    return claims({ claimed: decisions.map((d) => ({ relPath: d.relPath, slug: d.cloudSlug, workspaceId: d.workspaceId, cloudSkillId: d.cloudSkillId, versionId: d.baseVersionId, versionNo: d.baseVersionNo, matchKind: 'older' })) });
  });
  return {
    setViews: (next: LibrarySkillListItem[]) => {
      views = next;
      useLibraryStore.setState({ libraryViews: next });
    },
    offer: () => {
      offering = true;
    },
  };
}

beforeAll(() => replaceApiBaseUrlPoolForTests([standinUrl()]));

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  world = await syncWorld([{ space: 0, slug: 'notes', versions: [{ 'SKILL.md': '# Notes' }, { 'SKILL.md': '# Notes 2' }] }], 0);
  localStorage.removeItem(installationCleanupKey);
  resetNativeStubs();
});

afterEach(endSyncTest);

describe('a failing or slow stand-in in a sync cycle', () => {
  const cases: Array<[string, () => string, Record<string, unknown>, number]> = [
    ['the sync index fails', paths.index, { method: 'GET', status: 500 }, 1],
    ['the sync index drops the connection', paths.index, { method: 'GET', drop: true }, 1],
    ['the sync index is slow', paths.index, { method: 'GET', delayMs: 700 }, 1],
    ['the version list of reclaim fails', paths.versions, { method: 'GET', status: 503 }, 1],
    ['the version list of reclaim is slow', paths.versions, { method: 'GET', delayMs: 700 }, 1],
    ['the uninstall report fails', paths.uninstall, { method: 'POST', status: 500 }, 2],
    ['the uninstall report is slow', paths.uninstall, { method: 'POST', delayMs: 700 }, 1],
  ];
  for (const [name, path, fault, reports] of cases) {
    it(name, async () => {
      const v0 = skill().versions[0]!;
      const entry: ClaimConflict = {
        relPath: '.spaces/personal/notes-copy', localTitle: 'notes copy', slug: 'notes-copy', workspaceId: skill().workspaceId, workspaceType: 'personal',
        cloudSkillId: skill().id, cloudSkillName: 'notes', cloudSlug: 'notes', localHash: v0.contentHash, localUpdatedAt: '',
        cloudLatestVersionId: 'latest', cloudLatestVersionNo: null, cloudLatestHash: 'latest-hash', listing: null,
      };
      const native = nativeLibrary(entry);
      native.setViews([linkedView('lib-notes', skill(), { contentHash: 'edited', base: v0, latest: skill().versions[1] })]);
      renderSyncProvider();
      await passTime(300);
      // What the next cycles have to bring: a new cloud version, an entry to link, a queued report.
      const v2 = await publishVersion(skill(), { 'SKILL.md': '# Notes 3' }, '1.0.2');
      native.offer();
      enqueueCleanup({ workspaceId: skill().workspaceId, skillId: skill().id, deviceId: 'd', instanceId: 'codex-1', localPath: '/home/u/.codex/skills/notes' });
      await standinControl().fault({ path: path(), bearer: token(), ...fault });
      const indexBefore = await count(paths.index(), 'GET');

      // The second cycle is asked for while the faulty request is under way: it is dropped while
      // the first cycle still waits, or runs beside the work the first one left running.
      const method = fault.method as string;
      const faultedBefore = await count(path(), method);
      await cycle();
      await eventually(async () => (await count(path(), method)) > faultedBefore);
      await passTime(30);
      await cycle();
      await passTime(1200);
      await cycle();
      await passTime(400);

      expect(vi.mocked(confirmLibraryCloudClaims).mock.calls.map(([args]) => args.decisions.map((d) => [d.relPath, d.baseVersionId]))).toEqual([
        [[entry.relPath, v0.id]],
      ]);
      const observedV2 = vi.mocked(observeLibraryCloudVersions).mock.calls.filter(([observations]) => observations.some((o) => o.latestVersion === v2.id));
      expect(observedV2).toHaveLength(1);
      expect(await count(paths.uninstall(), 'POST')).toBe(reports);
      expect(localStorage.getItem(installationCleanupKey)).toBeNull();
      // Every cycle that ran asked for the index once; the last one ran normally.
      const indexRequests = (await count(paths.index(), 'GET')) - indexBefore;
      expect(indexRequests).toBeGreaterThanOrEqual(2);
      expect(indexRequests).toBeLessThanOrEqual(3);
      const reconciles = vi.mocked(reconcileLibraryCloudClaims).mock.calls.length;
      await cycle();
      await passTime(300);
      expect(await count(paths.index(), 'GET')).toBe(indexBefore + indexRequests + 1);
      expect(vi.mocked(reconcileLibraryCloudClaims).mock.calls.length).toBe(reconciles + 1);
      expect(confirmLibraryCloudClaims).toHaveBeenCalledTimes(1);
    });
  }
});
