// Reset, roll back and unlink from an open detail: which cloud version is written (always with
// force), what is shown when the base version cannot be found, and that a running call keeps its
// question open.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/applyCloudUpdate', async (actual) => ({
  ...(await actual<typeof import('../../cloud/applyCloudUpdate')>()),
  applyCloudUpdate: vi.fn(),
}));
vi.mock('../../host/cloudCommands', () => ({ clearLibrarySkillAttribution: vi.fn() }));

import { applyCloudUpdate } from '../../cloud/applyCloudUpdate';
import type { CloudSkillVersion } from '../../cloud/records';
import { clearLibrarySkillAttribution } from '../../host/cloudCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { translate } from '../../i18n/translate';
import type { TextParams } from '../../i18n/translate';
import { baseVersionOf, useDetailCloudActions } from './useDetailCloudActions';

const t = (key: TextKey, params?: TextParams) => translate('en-US', key, params);

const version = (id: string, versionNo: string): CloudSkillVersion => ({
  id, skillId: 'C1', versionNo, baseVersionId: null, contentHash: `h-${id}`, releaseNotes: null, createdByUserId: 'u',
  createdByDisplayName: null, createdAt: '', manifest: { rootPath: 'notes', contentHash: `h-${id}`, totalSize: 0, files: [] },
});
const versions = [version('v1', '1.0.0'), version('v2', '2.0.0')];

const view = (baseVersion: string): LibrarySkillListItem => ({
  id: 'L1', slug: 'notes', relPath: 'notes', title: 'Notes', description: null, version: null, icon: null, iconBlobRef: null, iconSource: null,
  contentHash: 'c', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null, tags: [], createdAt: '',
  updatedAt: '', attributionWorkspaceIds: ['P'], actionState: 'can_upload', listingSyncState: 'synced', source: 'personal',
  libraryPath: '/h/.agents/skills/notes', createdAtMs: null, modifiedAtMs: null,
  deployments: [],
  attribution: {
    ownerUserId: 'u', cloudSkillId: 'C1', workspaceId: 'P', workspaceType: 'personal', baseVersion, baseHash: 'h',
    latestCloudVersion: 'v2', latestCloudHash: 'h-v2',
  },
});

function setup(item: LibrarySkillListItem | null, ownerUserId: string | null = 'u') {
  const showToast = vi.fn((_message: string, _kind?: string) => 0);
  const onClosed = vi.fn();
  const ctx = { ownerUserId, t, showToast, refresh: vi.fn(async () => undefined), rescan: vi.fn(async () => undefined) };
  const hook = renderHook(() => useDetailCloudActions(ctx, item, versions, onClosed));
  return { ...hook, onClosed, toasts: () => showToast.mock.calls.map(([message, kind]) => [message, kind]) };
}

beforeEach(() => {
  vi.mocked(applyCloudUpdate).mockReset();
  vi.mocked(clearLibrarySkillAttribution).mockReset();
});

describe('baseVersionOf', () => {
  it.each([
    ['v1', 'v1'],
    ['2.0.0', 'v2'],
    ['v9', null],
    [null, null],
  ])('base %s', (base, expected) => {
    expect(baseVersionOf(versions, base)?.id ?? null).toBe(expected);
  });
});

describe('reset', () => {
  it.each([
    ['the base version is not among the cloud versions', view('v9'), 'u'],
    ['signed out', view('v1'), null],
  ])('shows the unavailable text when %s and writes nothing', async (_name, item, owner) => {
    const hook = setup(item, owner);
    act(() => hook.result.current.requestReset());
    await act(() => hook.result.current.confirmReset());
    expect(applyCloudUpdate).not.toHaveBeenCalled();
    expect(hook.toasts()).toEqual([[t('deviceSkills.resetSkillUnavailable'), 'error']]);
  });

  it('writes the base version with force and names its number', async () => {
    vi.mocked(applyCloudUpdate).mockResolvedValue(undefined);
    const hook = setup(view('1.0.0'));
    act(() => hook.result.current.requestReset());
    await act(() => hook.result.current.confirmReset());
    expect(applyCloudUpdate).toHaveBeenCalledWith(expect.objectContaining({ librarySkillId: 'L1', cloudSkillId: 'C1', force: true, version: versions[0] }));
    expect(hook.result.current.pending).toBeNull();
    expect(hook.toasts()).toEqual([['“Notes” was reset to version 1.0.0.', 'success']]);
  });
});

describe('roll back and unlink', () => {
  it('a roll back keeps its question open while it runs and shows the fallback for a native failure', async () => {
    let fail!: (reason: unknown) => void;
    vi.mocked(applyCloudUpdate).mockReturnValue(new Promise((_resolve, reject) => (fail = reject)));
    const hook = setup(view('v2'));
    act(() => hook.result.current.requestRollback(versions[0]!));
    let running!: Promise<void>;
    act(() => {
      running = hook.result.current.confirmRollback();
    });
    act(() => hook.result.current.close());
    expect(hook.result.current.pending).toMatchObject({ kind: 'rollback' });
    await act(async () => {
      fail('快照失败: /home/u/.agents/skills/notes');
      await running;
    });
    expect(hook.toasts()).toEqual([['Rollback failed', 'error']]);
    expect(applyCloudUpdate).toHaveBeenCalledWith(expect.objectContaining({ version: versions[0], force: true }));
    expect(hook.onClosed).not.toHaveBeenCalled();
  });

  it('unlinking clears the link, closes the detail and names the skill', async () => {
    vi.mocked(clearLibrarySkillAttribution).mockResolvedValue(null);
    const hook = setup(view('v2'));
    act(() => hook.result.current.requestUnlink());
    await act(() => hook.result.current.confirmUnlink());
    expect(clearLibrarySkillAttribution).toHaveBeenCalledWith({ ownerUserId: 'u', librarySkillId: 'L1' });
    expect(hook.onClosed).toHaveBeenCalled();
    expect(hook.toasts()).toEqual([['Notes unlinked', 'success']]);
  });
});
