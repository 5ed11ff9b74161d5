// Saving "Edit display info" of a library skill linked with a cloud skill, against the stand-in:
// a changed name, description or tags reach the cloud listing and mark it synced; a change the
// listing does not hold sends nothing; a refused listing change leaves the listing unmarked and
// still saves on this device.
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/libraryCommands', () => ({
  listLibrarySkills: vi.fn(async () => []),
  setLibrarySkillDisplayMetadata: vi.fn(async () => null),
}));
vi.mock('../../host/cloudCommands', () => ({ markLibrarySkillListingSynced: vi.fn(async () => undefined) }));

import { requestsTo, newSignedInUser, standinControl, standinUrl } from '../../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../../test-fixtures/cloud/standin';
import { replaceApiBaseUrlPoolForTests } from '../../cloud/apiClient';
import type { IngestRow } from '../../cloud/ingestRow';
import { useAuthStore } from '../../cloud/useAuthStore';
import { markLibrarySkillListingSynced } from '../../host/cloudCommands';
import { setLibrarySkillDisplayMetadata } from '../../host/libraryCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastContext } from '../../kit/toastContext';
import type { ToastKind } from '../../kit/toastContext';
import { useEditDisplayInfo } from './useEditDisplayInfo';

let user: SignedInUser;
let cloudSkillId = '';
let toasts: Array<[string, ToastKind]> = [];

const linkedView = (linked = true): LibrarySkillListItem => ({
  id: 'L1', slug: 'notes', relPath: 'notes', title: 'Notes', description: 'Keeps notes', version: '1.0.0', icon: null, iconBlobRef: null,
  iconSource: null, contentHash: 'c', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null,
  tags: ['data-analysis'], createdAt: '', updatedAt: '', attributionWorkspaceIds: linked ? [user.personalWorkspaceId] : [],
  actionState: 'idle', listingSyncState: 'synced', source: linked ? 'personal' : 'local', libraryPath: '/h/.agents/skills/notes',
  createdAtMs: null, modifiedAtMs: null, deployments: [],
  attribution: linked
    ? {
        ownerUserId: user.id, cloudSkillId, workspaceId: user.personalWorkspaceId, workspaceType: 'personal', baseVersion: 'v1',
        baseHash: 'c', latestCloudVersion: 'v1', latestCloudHash: 'c',
      }
    : null,
});

function wrapper({ children }: { children: ReactNode }) {
  const api = {
    showToast: (message: ReactNode, kind: ToastKind = 'info') => toasts.push([String(message), kind]),
    dismissToast: () => undefined,
  };
  return (
    <LocaleContext.Provider value="en-US">
      <ToastContext.Provider value={api}>{children}</ToastContext.Provider>
    </LocaleContext.Provider>
  );
}

// Opens the dialog for `view`, edits its one row with `edit` and saves.
async function saveEdited(view: LibrarySkillListItem, edit: (row: IngestRow) => IngestRow) {
  const hook = renderHook(() => useEditDisplayInfo(vi.fn(async () => undefined)), { wrapper });
  act(() => hook.result.current.openEdit(view));
  const row = hook.result.current.editing!.rows[0]!;
  await act(() => hook.result.current.confirmEdit([edit(row)]));
  return hook;
}

const withValues = (values: Partial<IngestRow['values']>) => (row: IngestRow): IngestRow => ({ ...row, values: { ...row.values, ...values } });
const patches = () => requestsTo(user.session.accessToken, `/v1/workspaces/${user.personalWorkspaceId}/skills/${cloudSkillId}`, 'PATCH');

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('editor');
  useAuthStore.getState().setSession({ ...user.session });
  const { skills } = await standinControl().seed({
    skills: [{ workspaceId: user.personalWorkspaceId, name: 'Notes', slug: 'notes', description: 'Keeps notes', tags: ['data-analysis'] }],
  });
  cloudSkillId = (skills[0] as { id: string }).id;
  toasts = [];
  vi.mocked(markLibrarySkillListingSynced).mockClear();
  vi.mocked(setLibrarySkillDisplayMetadata).mockClear();
});

describe('editing the display information of a cloud-linked skill', () => {
  it.each([
    ['a new name', { displayName: ' Better notes ' }, { name: 'Better notes', description: 'Keeps notes', tags: ['data-analysis'] }],
    ['a new description', { displayDescription: 'Sorts notes' }, { name: 'Notes', description: 'Sorts notes', tags: ['data-analysis'] }],
    ['new tags', { tags: ['data-analysis', 'web-scraping'] }, { name: 'Notes', description: 'Keeps notes', tags: ['data-analysis', 'web-scraping'] }],
  ])('takes %s to the cloud listing, then marks it synced', async (_case, values, listing) => {
    await saveEdited(linkedView(), withValues(values));
    const sent = await patches();
    expect(sent.map((entry) => entry.body)).toEqual([listing]);
    expect(markLibrarySkillListingSynced).toHaveBeenCalledExactlyOnceWith('L1', user.id);
    const cloudSkill = ((await standinControl().state()).skills as Array<{ id: string }>).find((skill) => skill.id === cloudSkillId);
    expect(cloudSkill).toMatchObject(listing);
    expect(toasts).toEqual([[`Display info of ${listing.name} updated.`, 'success']]);
  });

  it('sends nothing to the cloud for a new version alone, nor for a skill without a cloud link', async () => {
    await saveEdited(linkedView(), withValues({ version: '2.0.0' }));
    expect(setLibrarySkillDisplayMetadata).toHaveBeenCalledExactlyOnceWith({ librarySkillId: 'L1', displayVersion: '2.0.0' });
    await saveEdited(linkedView(false), withValues({ displayName: 'Other' }));
    expect(setLibrarySkillDisplayMetadata).toHaveBeenLastCalledWith({ librarySkillId: 'L1', displayName: 'Other' });
    expect(await patches()).toEqual([]);
    expect(markLibrarySkillListingSynced).not.toHaveBeenCalled();
  });

  it('leaves the listing unmarked when the cloud refuses the change, and still saves on this device', async () => {
    await standinControl().fault({ method: 'PATCH', path: `/v1/workspaces/${user.personalWorkspaceId}/skills/${cloudSkillId}`, bearer: user.session.accessToken, status: 500 });
    const hook = await saveEdited(linkedView(), withValues({ displayName: 'Better notes' }));
    expect(await patches()).toHaveLength(1);
    expect(markLibrarySkillListingSynced).not.toHaveBeenCalled();
    expect(setLibrarySkillDisplayMetadata).toHaveBeenCalledExactlyOnceWith({ librarySkillId: 'L1', displayName: 'Better notes' });
    expect(hook.result.current.editing).toBeNull();
    expect(toasts).toEqual([['Display info of Better notes updated.', 'success']]);
  });
});
