// The device page's way into a library skill: its detail page loaded from the folder (and the
// uninstall offered there), editing its display information (only what changed is sent; nothing
// when nothing changed) and saving a new icon from the detail page.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/libraryCommands', () => ({
  listLibrarySkills: vi.fn(async () => []),
  setLibrarySkillDisplayMetadata: vi.fn(async () => null),
  removeFromLibrary: vi.fn(async () => undefined),
}));
vi.mock('../../host/skillFileCommands', () => ({
  inspectSkillManifest: vi.fn(),
  readSkillFile: vi.fn(async () => new TextEncoder().encode('# Hello')),
}));
vi.mock('../../host/iconCommands', () => ({
  listSkillIconTemplates: vi.fn(async () => [{ key: 'Icon 05', blobRef: `blob:${'5'.repeat(64)}` }]),
  getSkillIconTemplateBytes: vi.fn(async () => new Uint8Array([1])),
  saveStagedSkillIcon: vi.fn(),
  readStagedSkillIcon: vi.fn(async () => new Uint8Array([2])),
  setLibrarySkillIconRecord: vi.fn(async () => undefined),
}));

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import { setLibrarySkillIconRecord } from '../../host/iconCommands';
import { listLibrarySkills, removeFromLibrary, setLibrarySkillDisplayMetadata } from '../../host/libraryCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { inspectSkillManifest } from '../../host/skillFileCommands';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { DeviceSkillsPage } from './DeviceSkillsPage';

function libraryView(overrides: Partial<LibrarySkillListItem> = {}): LibrarySkillListItem {
  return {
    id: 'L1', slug: 'notes', relPath: 'notes', title: 'Notes', description: 'Keeps notes', version: '1.0.0',
    icon: null, iconBlobRef: null, iconSource: null, contentHash: 'c1', manifestJson: null,
    displayName: null, displayDescription: null, displayVersion: null, tags: ['data-analysis'],
    createdAt: '2024-01-01T00:00:00Z', updatedAt: '2024-01-01T00:00:00Z', attribution: null,
    attributionWorkspaceIds: [], actionState: 'can_upload', listingSyncState: 'not_uploaded', source: 'local',
    libraryPath: '/home/u/.agents/skills/notes', createdAtMs: null, modifiedAtMs: null, deployments: [],
    ...overrides,
  };
}

// Markdown is rendered by a script of its own, fetched on first use; fetch it once up front so
// that the first document of a test shows as soon as its text is read.
beforeAll(() => import('../../skills/SkillMarkdownContent'), 30_000);
// The document is read and drawn over several turns; on a busy machine that takes a while.
const documentShown = () => screen.findByRole('heading', { name: 'Hello' }, { timeout: 5000 });

beforeEach(() => {
  useLibraryStore.setState({ libraryViews: [libraryView()], scannedSkills: [] });
  vi.mocked(listLibrarySkills).mockResolvedValue([libraryView()]);
  vi.mocked(setLibrarySkillDisplayMetadata).mockClear();
  vi.mocked(inspectSkillManifest).mockResolvedValue({
    rootPath: '/home/u/.agents/skills/notes', contentHash: 'c1', totalSize: 7,
    files: [{ path: 'SKILL.md', blobHash: 'b', size: 7, mime: null, executable: false }],
  });
});

const editDialog = () => screen.getByRole('dialog', { name: 'Edit display info' });
const openEdit = async () => {
  fireEvent.click(await screen.findByRole('button', { name: 'More actions: Notes' }));
  fireEvent.click(screen.getByRole('menuitem', { name: 'Edit display info' }));
};
const openDetail = async () => fireEvent.click(await screen.findByRole('button', { name: 'View details: Notes' }));
const save = () => fireEvent.click(within(editDialog()).getByRole('button', { name: 'Save' }));
const field = (label: RegExp) => within(editDialog()).getByLabelText(label) as HTMLInputElement;

describe('DeviceSkillsPage', () => {
  it('opens the detail page of a library skill from its folder and closes it', async () => {
    renderInEnglish(<DeviceSkillsPage />);
    await openDetail();
    expect(await documentShown()).toBeTruthy();
    expect(inspectSkillManifest).toHaveBeenCalledWith('/home/u/.agents/skills/notes');
    fireEvent.click(screen.getAllByRole('button', { name: 'Back' })[0] as HTMLElement);
    expect(screen.queryByRole('heading', { name: 'Hello' })).toBeNull();
  });

  it('uninstalls from the detail page after the question, then leaves the page', async () => {
    renderInEnglish(<DeviceSkillsPage />);
    await openDetail();
    await screen.findByRole('heading', { name: 'Hello' });
    fireEvent.click(within(document.querySelector('.skill-detail-page') as HTMLElement).getByRole('button', { name: 'Uninstall' }));
    const prompt = await screen.findByRole('dialog', { name: 'Uninstall Skill' });
    expect(removeFromLibrary).not.toHaveBeenCalled();
    vi.mocked(listLibrarySkills).mockResolvedValue([]);
    fireEvent.click(within(prompt).getByRole('button', { name: 'Uninstall' }));
    expect(await screen.findByText('Deleted Notes (all installations).')).toBeTruthy();
    expect(removeFromLibrary).toHaveBeenCalledExactlyOnceWith('L1');
    expect(document.querySelector('.skill-detail-page')).toBeNull();
  });

  it('shows a failed load as a toast and no page', async () => {
    vi.mocked(inspectSkillManifest).mockRejectedValueOnce('无法读取技能目录 /x: gone');
    renderInEnglish(<DeviceSkillsPage />);
    await openDetail();
    expect(await screen.findByText('Could not load Skill details')).toBeTruthy();
    expect(document.querySelector('.skill-detail-page')).toBeNull();
  });

  it('sends no command for an edit without changes and still reports success', async () => {
    renderInEnglish(<DeviceSkillsPage />);
    await openEdit();
    save();
    expect(await screen.findByText('Display info of Notes updated.')).toBeTruthy();
    expect(setLibrarySkillDisplayMetadata).not.toHaveBeenCalled();
    expect(setLibrarySkillIconRecord).not.toHaveBeenCalled();
  });

  it('sends only what changed; a cleared description keeps the old one', async () => {
    renderInEnglish(<DeviceSkillsPage />);
    await openEdit();
    fireEvent.change(field(/^Icon \/ display name/), { target: { value: ' Better notes ' } });
    fireEvent.change(field(/^Description/), { target: { value: '' } });
    fireEvent.change(field(/^Version/), { target: { value: 'v2.1.0' } });
    save();
    expect(await screen.findByText('Display info of Better notes updated.')).toBeTruthy();
    expect(setLibrarySkillDisplayMetadata).toHaveBeenCalledExactlyOnceWith({ librarySkillId: 'L1', displayName: 'Better notes', displayVersion: '2.1.0' });
    expect(listLibrarySkills).toHaveBeenCalledWith(true, null);
  });

  it('sends changed tags alone and shows a refusal with the fallback text', async () => {
    vi.mocked(setLibrarySkillDisplayMetadata).mockRejectedValueOnce('未知标签: x');
    const user = userEvent.setup();
    renderInEnglish(<DeviceSkillsPage />);
    await openEdit();
    await user.click(within(editDialog()).getByLabelText('Tags'));
    await user.click(screen.getByRole('checkbox', { name: 'Web Scraping' }));
    await user.keyboard('{Escape}');
    save();
    expect(await screen.findByText('Failed to save the display info. Please retry.')).toBeTruthy();
    expect(setLibrarySkillDisplayMetadata).toHaveBeenCalledExactlyOnceWith({ librarySkillId: 'L1', tags: ['data-analysis', 'web-scraping'] });
    expect(screen.getByRole('dialog', { name: 'Edit display info' })).toBeTruthy();
  });

  it('records a template icon chosen in the detail page and shows it at once', async () => {
    const user = userEvent.setup();
    renderInEnglish(<DeviceSkillsPage />);
    await openDetail();
    await documentShown();
    await user.click(screen.getByRole('button', { name: 'Change icon' }));
    await user.click(await screen.findByRole('button', { name: 'Icon 05' }));
    await user.click(document.querySelector('.skill-detail__title') as HTMLElement);
    await waitFor(() => expect(setLibrarySkillIconRecord).toHaveBeenCalledWith('L1', 'Icon 05', `blob:${'5'.repeat(64)}`));
    expect(listLibrarySkills).toHaveBeenCalled();
  });
});
