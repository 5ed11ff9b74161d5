// The device page's cloud operations against stand-ins for the native commands and the cloud
// calls: what is asked before anything runs, what a failure shows (native texts only through the
// fallback) and leaves behind (the dialog again, the card's "Retry"), and where an upload goes.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/skillFileCommands', () => ({ prepareSkillUpload: vi.fn() }));
vi.mock('../../host/libraryCommands', () => ({
  forkLibrarySkillToSpace: vi.fn(),
  relocateLibrarySkillToSpace: vi.fn(),
  setLibrarySkillDisplayMetadata: vi.fn(async () => undefined),
  ingestSkillIntoLibrary: vi.fn(),
}));
vi.mock('../../host/iconCommands', () => ({ setLibrarySkillIconRecord: vi.fn() }));
vi.mock('../../cloud/applyCloudUpdate', async (actual) => ({
  ...(await actual<typeof import('../../cloud/applyCloudUpdate')>()),
  applyCloudUpdate: vi.fn(),
}));
vi.mock('../../cloud/uploadLibrarySkill', () => ({ uploadLibrarySkillToSpace: vi.fn() }));
vi.mock('../../cloud/pollReviewStatus', () => ({ pollReviewStatus: vi.fn() }));
vi.mock('../../cloud/contentEndpoints', () => ({ listConflicts: vi.fn(async () => []), resolveConflict: vi.fn(), downloadBlob: vi.fn() }));

import { applyCloudUpdate } from '../../cloud/applyCloudUpdate';
import { pollReviewStatus } from '../../cloud/pollReviewStatus';
import type { CloudSkillVersion, CloudWorkspace } from '../../cloud/records';
import { uploadLibrarySkillToSpace } from '../../cloud/uploadLibrarySkill';
import type { UploadResult } from '../../cloud/uploadSkillToSpace';
import { forkLibrarySkillToSpace, relocateLibrarySkillToSpace, setLibrarySkillDisplayMetadata } from '../../host/libraryCommands';
import type { ActionState, LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { SkillManifest } from '../../host/records/manifestRecords';
import { prepareSkillUpload } from '../../host/skillFileCommands';
import type { TextKey } from '../../i18n/dictionaries';
import { translate } from '../../i18n/translate';
import type { TextParams } from '../../i18n/translate';
import { libraryRecordOf } from '../../skills/deviceRecords';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { useDeviceCloudOperations } from './useDeviceCloudOperations';
import type { CloudOperationsContext } from './useDeviceCloudOperations';

const t = (key: TextKey, params?: TextParams) => translate('en-US', key, params);

const space = (id: string, workspaceType: CloudWorkspace['workspaceType']): CloudWorkspace => ({
  id, workspaceType, role: 'owner', name: `Space ${id}`, memberCount: 1, updatedAt: '', description: null, avatarUrl: null,
});
const personal = space('P', 'personal');
const team = space('T', 'team');

const manifest = (files: { path: string; executable: boolean }[] = []): SkillManifest => ({
  rootPath: 'notes', contentHash: 'c2', totalSize: 0, files: files.map((f) => ({ ...f, blobHash: 'h', size: 0, mime: null })),
});
const latest = (executable: boolean): CloudSkillVersion => ({
  id: 'v2', skillId: 'C1', versionNo: '2.0.0', baseVersionId: 'v1', contentHash: 'c2', releaseNotes: null, createdByUserId: 'u',
  createdByDisplayName: null, createdAt: '', manifest: manifest([{ path: 'SKILL.md', executable: false }, { path: 'bin/run', executable }]),
});

function item(overrides: Partial<LibrarySkillListItem> = {}): LibrarySkillListItem {
  return {
    id: 'L1', slug: 'notes', relPath: 'notes', title: 'Notes', description: 'Takes notes.', version: '1.1.0', icon: null, iconBlobRef: null,
    iconSource: null, contentHash: 'c1', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null, tags: ['dev'],
    createdAt: '', updatedAt: '', attribution: null, attributionWorkspaceIds: [], actionState: 'can_upload', listingSyncState: 'not_uploaded',
    source: 'local', libraryPath: '/h/.agents/skills/notes', createdAtMs: null, modifiedAtMs: null, deployments: [], ...overrides,
  };
}

function linked(actionState: ActionState, executable = false): DeviceSkillRecord {
  const record = libraryRecordOf(
    item({
      actionState,
      source: 'personal',
      attribution: {
        ownerUserId: 'u', cloudSkillId: 'C1', workspaceId: 'P', workspaceType: 'personal', baseVersion: 'v1', baseHash: 'c1',
        latestCloudVersion: 'v2', latestCloudHash: 'c2',
      },
    }),
  );
  return { ...record, latestVersion: latest(executable) };
}

function setup(overrides: Partial<CloudOperationsContext> = {}) {
  const showToast = vi.fn((_message: string, _kind?: string) => 0);
  const ctx: CloudOperationsContext = {
    workspaces: [personal], ownerUserId: 'u', personalSpaceId: 'P', t, showToast, refresh: vi.fn(async () => undefined),
    rescan: vi.fn(async () => undefined), reloadCatalog: vi.fn(async () => undefined), learnCloudSkill: vi.fn(), onFilesChanged: vi.fn(),
    ...overrides,
  };
  const hook = renderHook(() => useDeviceCloudOperations(ctx));
  return { ...hook, ctx, toasts: () => showToast.mock.calls.map(([message, kind]) => [message, kind]) };
}

const uploaded = (reviewStatus = 'approved'): UploadResult => ({
  cloudSkillId: 'C1', cloudVersionId: 'v3', cloudSkill: { id: 'C1' } as UploadResult['cloudSkill'], manifest: manifest(), reviewStatus,
});

beforeEach(() => {
  vi.mocked(prepareSkillUpload).mockReset().mockResolvedValue([{ path: '/h/.agents/skills/notes', manifest: manifest() }] as never);
  vi.mocked(applyCloudUpdate).mockReset();
  vi.mocked(uploadLibrarySkillToSpace).mockReset();
  vi.mocked(setLibrarySkillDisplayMetadata).mockClear();
  vi.mocked(forkLibrarySkillToSpace).mockReset();
  vi.mocked(relocateLibrarySkillToSpace).mockReset();
  vi.mocked(pollReviewStatus).mockReset();
});

describe('uploading and submitting', () => {
  it('signed out, "Upload" only shows the sign-in hint', () => {
    const hook = setup({ ownerUserId: null });
    act(() => hook.result.current.upload(libraryRecordOf(item())));
    expect(hook.toasts()).toEqual([['Sign in to upload Skills to the cloud', 'info']]);
    expect(prepareSkillUpload).not.toHaveBeenCalled();
    expect(hook.result.current.managed).toBeNull();
  });

  it('a first upload goes to the personal space; a folder that cannot be prepared there opens no dialog and shows the prepare text', async () => {
    vi.mocked(relocateLibrarySkillToSpace).mockResolvedValue({
      librarySkillId: 'L1', slug: 'notes', relPath: 'notes', libraryPath: '/h/.agents/skills/notes', relinked: 0, alreadyInPlace: true,
    });
    vi.mocked(prepareSkillUpload).mockResolvedValueOnce([]);
    const hook = setup();
    await act(async () => hook.result.current.upload(libraryRecordOf(item())));
    await vi.waitFor(() => expect(hook.toasts()).toHaveLength(1));
    expect(relocateLibrarySkillToSpace).toHaveBeenCalledWith({ librarySkillId: 'L1', workspaceId: 'P' });
    expect(prepareSkillUpload).toHaveBeenCalledWith(['/h/.agents/skills/notes']);
    expect(hook.result.current.managed).toBeNull();
    expect(hook.toasts()).toEqual([['Could not prepare the upload manifest', 'error']]);
  });

  it('a failed submit brings the dialog back with the edited rows, shows only the fallback for a text naming a path, and sets no version', async () => {
    const hook = setup();
    await act(() => hook.result.current.submit(linked('can_upload')));
    const open = hook.result.current.managed!;
    expect(open.mode).toBe('submit');
    expect(open.publishMode).toBe('version');
    const rows = [{ ...open.rows[0]!, values: { ...open.rows[0]!.values, displayName: 'Notes 2', version: 'v1.4.0' } }];
    vi.mocked(uploadLibrarySkillToSpace).mockRejectedValueOnce(new Error('cannot read /home/u/.agents/skills/notes/SKILL.md'));
    await act(() => hook.result.current.confirmManaged(rows, 'fixes'));
    expect(uploadLibrarySkillToSpace).toHaveBeenCalledWith(
      expect.objectContaining({ name: 'Notes 2', cloudSkillId: 'C1', versionNo: '1.4.0', releaseNotes: 'fixes', workspaceId: 'P' }),
    );
    expect(hook.toasts()).toEqual([['Skill upload failed', 'error']]);
    expect(hook.result.current.managed?.rows).toBe(rows);
    expect(vi.mocked(setLibrarySkillDisplayMetadata).mock.calls).toEqual([[{ librarySkillId: 'L1', displayName: 'Notes 2' }]]);
  });

  it('a submit kept back by review reports the new version, then the pending notice, and follows the review to either end', async () => {
    vi.mocked(uploadLibrarySkillToSpace).mockResolvedValueOnce(uploaded('pending'));
    const hook = setup();
    await act(() => hook.result.current.submit(linked('can_upload')));
    await act(() => hook.result.current.confirmManaged(hook.result.current.managed!.rows, null));
    expect(hook.toasts()).toEqual([
      ['A new version of Notes was submitted.', 'success'],
      ['1 skills were submitted for content review and will go live once approved.', 'info'],
    ]);
    expect(hook.result.current.managed).toBeNull();
    expect(setLibrarySkillDisplayMetadata).toHaveBeenLastCalledWith({ librarySkillId: 'L1', displayVersion: '1.1.0' });
    const poll = vi.mocked(pollReviewStatus).mock.calls[0]![0];
    expect(poll).toMatchObject({ workspaceId: 'P', skillId: 'C1', versionId: 'v3' });
    act(() => poll.onApproved());
    expect(hook.toasts().at(-1)).toEqual(['Notes passed review and is now live.', 'success']);
    expect(hook.ctx.reloadCatalog).toHaveBeenCalled();
    act(() => poll.onRejected([]));
    expect(hook.toasts().at(-1)).toEqual(['Notes failed content review. Contact an administrator for details.', 'error']);
  });

  it.each([
    ['attributed in another space: forked into the team', ['P'], 'fork'],
    ['not attributed anywhere: moved into the team', [], 'relocate'],
  ])('%s', async (_name, attributed, expected) => {
    const moved = { librarySkillId: expected === 'fork' ? 'L9' : 'L1', slug: 'notes', relPath: 'T/notes', libraryPath: '/lib/T/notes', relinked: 0, alreadyInPlace: false };
    vi.mocked(forkLibrarySkillToSpace).mockResolvedValue(moved);
    vi.mocked(relocateLibrarySkillToSpace).mockResolvedValue(moved);
    vi.mocked(prepareSkillUpload).mockResolvedValue([{ path: '/lib/T/notes', manifest: manifest() }] as never);
    const hook = setup({ workspaces: [personal, team] });
    const record = libraryRecordOf(item({ attributionWorkspaceIds: attributed }));
    act(() => hook.result.current.upload(record));
    expect(hook.result.current.spacePicker).toEqual({ record, selected: 'personal' });
    act(() => hook.result.current.setSpacePicker((state) => state && { ...state, selected: 'T' }));
    await act(async () => hook.result.current.confirmSpacePicker());
    await vi.waitFor(() => expect(hook.result.current.managed).not.toBeNull());
    expect(expected === 'fork' ? forkLibrarySkillToSpace : relocateLibrarySkillToSpace).toHaveBeenCalledWith({ librarySkillId: 'L1', workspaceId: 'T' });
    expect(expected === 'fork' ? relocateLibrarySkillToSpace : forkLibrarySkillToSpace).not.toHaveBeenCalled();
    expect(prepareSkillUpload).toHaveBeenCalledWith(['/lib/T/notes']);
    expect(hook.result.current.managed!.entry.library).toMatchObject({
      librarySkillId: moved.librarySkillId, workspaceId: 'T', workspaceType: 'team', tags: expected === 'fork' ? [] : ['dev'],
    });
  });
});

describe('updating from the cloud', () => {
  it('asks first about executable files, also on "Retry", and a failure leaves "Retry" with the fallback text', async () => {
    vi.mocked(applyCloudUpdate).mockRejectedValue('写入失败: /home/u/.agents/skills/notes');
    const hook = setup();
    const record = linked('can_update', true);
    act(() => hook.result.current.update(record));
    expect(hook.result.current.risk).toMatchObject({ kind: 'executable', force: false });
    expect(applyCloudUpdate).not.toHaveBeenCalled();
    await act(async () => hook.result.current.confirmRisk());
    await vi.waitFor(() => expect(hook.result.current.rowOperationOf(record)).toBe('retryable_error'));
    expect(applyCloudUpdate).toHaveBeenCalledWith(expect.objectContaining({ librarySkillId: 'L1', cloudSkillId: 'C1', force: false, workspaceId: 'P' }));
    expect(hook.toasts()).toEqual([['The Skill could not be updated. Try again.', 'error']]);

    act(() => hook.result.current.update(record));
    expect(hook.result.current.risk).toMatchObject({ kind: 'executable' });
    expect(applyCloudUpdate).toHaveBeenCalledTimes(1);
  });

  it('an off-baseline copy is asked about overwriting and then updated with force', async () => {
    vi.mocked(applyCloudUpdate).mockResolvedValue(undefined);
    const hook = setup();
    const record = linked('can_upload');
    act(() => hook.result.current.update(record));
    expect(hook.result.current.risk).toMatchObject({ kind: 'overwrite', force: true });
    await act(async () => hook.result.current.confirmRisk());
    await vi.waitFor(() => expect(hook.toasts()).toEqual([['Notes is up to date.', 'success']]));
    expect(applyCloudUpdate).toHaveBeenCalledWith(expect.objectContaining({ force: true }));
    expect(hook.result.current.rowOperationOf(record)).toBeUndefined();
    expect(hook.ctx.rescan).toHaveBeenCalled();
    expect(hook.ctx.onFilesChanged).toHaveBeenCalled();
  });

  it('signed out, the update stops at "Retry" with the not-ready text', async () => {
    const hook = setup({ ownerUserId: null });
    const record = linked('can_update');
    await act(async () => hook.result.current.update(record));
    expect(applyCloudUpdate).not.toHaveBeenCalled();
    expect(hook.result.current.rowOperationOf(record)).toBe('retryable_error');
    expect(hook.toasts()).toEqual([['Your personal workspace is not ready. Try again shortly.', 'error']]);
  });
});

describe('cloud conflicts', () => {
  it('keep local without a pending conflict opens the submit dialog and claims no resolution', async () => {
    const hook = setup();
    await act(async () => hook.result.current.resolveConflict(linked('conflict')));
    await vi.waitFor(() => expect(hook.result.current.conflict.busy).toBe(false));
    await act(() => hook.result.current.conflict.keepLocal());
    expect(hook.result.current.managed?.mode).toBe('submit');
    expect(hook.toasts()).toEqual([]);
  });
});
