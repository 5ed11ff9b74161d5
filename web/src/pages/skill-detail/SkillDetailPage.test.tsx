// The detail page of a skill on this device: the overview document, browsing and previewing
// files, read failures, keeping the user's place, versions, and the icon editor's two endings.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/skillFileCommands', () => ({ readSkillFile: vi.fn() }));
vi.mock('../../host/iconCommands', () => ({
  listSkillIconTemplates: vi.fn(async () => [{ key: 'Icon 01', blobRef: `blob:${'a'.repeat(64)}` }]),
  getSkillIconTemplateBytes: vi.fn(async () => new Uint8Array([1])),
  saveStagedSkillIcon: vi.fn(async () => `local:${'b'.repeat(64)}`),
  readStagedSkillIcon: vi.fn(async () => new Uint8Array([2])),
}));
vi.mock('../../skills/processImage', async (original) => ({
  ...(await original<typeof import('../../skills/processImage')>()),
  processSkillIconImage: vi.fn(async () => ({ bytes: new Uint8Array([9, 9]), mimeType: 'image/webp', width: 512, height: 256 })),
}));

import { encodeText, renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import { saveStagedSkillIcon } from '../../host/iconCommands';
import type { ManifestFile } from '../../host/records/manifestRecords';
import { readSkillFile } from '../../host/skillFileCommands';
import { ImageProcessingError, processSkillIconImage } from '../../skills/processImage';
import type { DetailRecord, DetailVersion, SkillDetail } from '../../skills/detail/skillDetail';
import { SkillDetailPage } from './SkillDetailPage';

const file = (path: string, size: number): ManifestFile => ({ path, blobHash: `h${path}`, size, mime: null, executable: false });

const files: Record<string, string> = {
  'docs/SKILL.md': '---\nname: notes\ndescription: d\n---\n# Notes\n\n<b>x</b> [bad](javascript:alert(1))\n\n```python\nimport os\n```\n\n```\nplain\n```',
  'scripts/run.sh': 'echo hi',
  'guide.md': '---\ntitle: Guide\n\nowner: me\n---\n## Guide body',
  'tiny.txt': 'x',
  'mid.bin': '\u0000\u0001binary',
};

function detailOf(id = 's1', overrides: Partial<SkillDetail['skill']> = {}, versions: DetailVersion[] = []): SkillDetail {
  return {
    skill: {
      id,
      name: 'Notes',
      icon: null,
      description: null,
      version: '1.2.0',
      tags: ['data-analysis'],
      displayDescription: 'Keeps notes tidy',
      modifiedAt: null,
      sourceBadge: null,
      hasCloudPointer: false,
      cloudMissing: false,
      ...overrides,
    },
    manifest: {
      rootPath: '/lib/notes',
      contentHash: 'c',
      totalSize: 0,
      files: [file('docs/SKILL.md', 200), file('scripts/run.sh', 1023), file('guide.md', 1536), file('tiny.txt', 10240), file('mid.bin', 5)],
    },
    cloudVersions: versions,
    fileChanges: null,
    installations: [],
  };
}

const libraryRecord: DetailRecord = {
  source: 'local',
  actionState: 'can_upload',
  cloudMissing: false,
  library: { librarySkillId: 'L1', cloudSkillId: null, baseVersion: null, workspaceType: null },
};

// Markdown is rendered by a script of its own, fetched on first use; fetch it once up front so
// that the first document of a test shows as soon as its text is read.
beforeAll(() => import('../../skills/SkillMarkdownContent'), 30_000);

beforeEach(() => {
  vi.mocked(readSkillFile).mockImplementation(async (_root, path) => {
    const text = files[path];
    if (text === undefined) throw '技能文件位于技能目录之外或不是普通文件';
    return encodeText(text);
  });
});

const bodyOf = () => document.querySelector('.skill-detail__body') as HTMLElement;
const openFiles = () => fireEvent.click(screen.getByRole('button', { name: 'Files' }));

describe('SkillDetailPage', () => {
  it('renders SKILL.md from a subfolder without front matter, safely, with the overview badges', async () => {
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={libraryRecord} onClose={vi.fn()} />);
    expect(document.querySelector('.skill-detail__title')?.textContent).toBe('Notes');
    const doc = await waitFor(() => {
      const found = document.querySelector('.skill-markdown');
      expect(found).not.toBeNull();
      return found as HTMLElement;
    });
    expect(readSkillFile).toHaveBeenCalledWith('/lib/notes', 'docs/SKILL.md');
    expect(doc.textContent).not.toContain('description: d');
    expect(doc.textContent).toContain('<b>x</b>');
    expect(within(doc).getByText('bad').getAttribute('href')).toBe('');
    const [python, plain] = [...doc.querySelectorAll('pre code')];
    expect(python?.querySelector('.hljs-keyword')).not.toBeNull();
    expect(plain?.querySelector('[class^="hljs-"]')).toBeNull();
    expect(screen.getByText('Keeps notes tidy')).toBeTruthy();
    expect(screen.getByText('Data Analysis')).toBeTruthy();
    expect(screen.getByText('v1.2.0')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Versions' })).toBeNull();
  });

  it('lists files with their sizes, opens folders, and previews Markdown and plain files', async () => {
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={libraryRecord} onClose={vi.fn()} />);
    openFiles();
    expect(screen.getByText('5 files in total')).toBeTruthy();
    const list = screen.getByRole('list', { name: 'Files' });
    const rows = within(list).getAllByRole('button').map((row) => row.textContent);
    expect(rows).toEqual(['docs', 'scripts', 'guide.md1.5 KB', 'mid.bin5 B', 'tiny.txt10 KB']);
    fireEvent.click(within(list).getByRole('button', { name: /scripts/ }));
    expect(document.querySelector('.skill-file-browser__location')?.textContent).toBe('scripts');
    expect(screen.getByRole('button', { name: /run\.sh/ }).textContent).toBe('run.sh1023 B');
    fireEvent.click(screen.getByRole('button', { name: /run\.sh/ }));
    expect(await screen.findByText('echo hi')).toBeTruthy();
    expect(readSkillFile).toHaveBeenLastCalledWith('/lib/notes', 'scripts/run.sh');
    fireEvent.click(within(bodyOf()).getByRole('button', { name: 'scripts' }));
    expect(screen.getByRole('button', { name: /run\.sh/ })).toBeTruthy();
  });

  it('previews a Markdown file with its front-matter lines above the rendered body', async () => {
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={libraryRecord} onClose={vi.fn()} />);
    openFiles();
    fireEvent.click(screen.getByRole('button', { name: /guide\.md/ }));
    expect(await screen.findByRole('heading', { name: 'Guide body' })).toBeTruthy();
    expect([...document.querySelectorAll('.skill-detail__front-matter p')].map((p) => p.textContent)).toEqual(['title: Guide', 'owner: me']);
    fireEvent.click(within(bodyOf()).getByRole('button', { name: 'Back' }));
    expect(screen.getByRole('list', { name: 'Files' })).toBeTruthy();
  });

  it('shows a refused read as the failure line and stays usable', async () => {
    const detail = detailOf();
    detail.manifest.files.push(file('outside.txt', 3));
    renderInEnglish(<SkillDetailPage context="device" detail={detail} record={libraryRecord} onClose={vi.fn()} />);
    openFiles();
    fireEvent.click(screen.getByRole('button', { name: /outside\.txt/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('Failed to read file: 技能文件位于技能目录之外或不是普通文件');
    fireEvent.click(within(bodyOf()).getByRole('button', { name: 'Back' }));
    fireEvent.click(screen.getByRole('button', { name: /tiny\.txt/ }));
    expect(await screen.findByText('x')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps the place for a new detail of the same skill and starts over for another skill', async () => {
    const view = renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={libraryRecord} onClose={vi.fn()} />);
    openFiles();
    fireEvent.click(screen.getByRole('button', { name: /scripts/ }));
    view.rerender(<SkillDetailPage context="device" detail={detailOf('s1', { name: 'Notes 2' })} record={libraryRecord} onClose={vi.fn()} />);
    expect(screen.getByRole('button', { name: /run\.sh/ })).toBeTruthy();
    view.rerender(<SkillDetailPage context="device" detail={detailOf('s2')} record={libraryRecord} onClose={vi.fn()} />);
    await waitFor(() => expect(document.querySelector('.skill-markdown')).not.toBeNull());
    expect(screen.queryByRole('button', { name: /run\.sh/ })).toBeNull();
  });

  it('marks the newest version current when the base version is not listed', () => {
    const versions: DetailVersion[] = [
      { id: 'v1', versionNo: '1.0.0', createdAt: '2024-01-01T00:00:00Z', releaseNotes: ' first ', createdByDisplayName: 'Ann' },
      { id: 'v2', versionNo: '1.1.0', createdAt: '2024-02-01T00:00:00Z', releaseNotes: null, createdByDisplayName: 'Bo' },
    ];
    const record: DetailRecord = { ...libraryRecord, source: 'team', library: { librarySkillId: 'L1', cloudSkillId: 'C1', baseVersion: 'gone', workspaceType: 'team' } };
    renderInEnglish(
      <SkillDetailPage context="device" detail={detailOf('s1', { hasCloudPointer: true }, versions)} record={record} onClose={vi.fn()} onRollbackVersion={vi.fn()} />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Versions' }));
    const items = screen.getAllByRole('listitem');
    expect(items[0]?.textContent).toContain('v 1.1.0');
    expect(items[0]?.textContent).toContain('Current');
    expect(items[0]?.textContent).toContain('No change notes provided');
    expect(items[0]?.textContent).toContain('Submitted by Bo');
    expect(items[1]?.textContent).not.toContain('first');
    fireEvent.click(within(items[1] as HTMLElement).getByRole('button', { name: /v 1\.0\.0/ }));
    expect(items[1]?.textContent).toContain('first');
    expect(within(items[1] as HTMLElement).getByRole('button', { name: 'Switch to this version' })).toBeTruthy();
  });

  it('shows no version number where a version has none, in the list and in the overview', () => {
    const versions: DetailVersion[] = [
      { id: 'v1', versionNo: '1.0.0', createdAt: '2024-01-01T00:00:00Z', releaseNotes: null, createdByDisplayName: null },
      { id: 'v2', versionNo: null, createdAt: '2024-02-01T00:00:00Z', releaseNotes: null, createdByDisplayName: null },
    ];
    const record: DetailRecord = { ...libraryRecord, source: 'personal', library: { librarySkillId: 'L1', cloudSkillId: 'C1', baseVersion: 'v2', workspaceType: 'personal' } };
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf('s1', { hasCloudPointer: true }, versions)} record={record} onClose={vi.fn()} />);
    const overview = document.querySelector('.skill-detail__overview');
    expect(overview?.textContent).toContain('Keeps notes tidy');
    expect(overview?.textContent).not.toMatch(/\bv(\d|$)/);
    fireEvent.click(screen.getByRole('button', { name: 'Versions' }));
    const numbers = [...document.querySelectorAll('.version-list__number')].map((n) => n.textContent);
    expect(numbers).toEqual(['v 1.0.0']);
    const unnumbered = screen.getAllByRole('listitem')[0] as HTMLElement;
    expect(unnumbered.textContent).toContain('Current');
    expect(unnumbered.textContent).not.toMatch(/\bv\b/);
  });

  it('offers no icon change for a skill outside the library', () => {
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={{ ...libraryRecord, library: null }} onClose={vi.fn()} onIconSaved={vi.fn()} />);
    expect(screen.queryByRole('button', { name: 'Change icon' })).toBeNull();
  });

  it('drops a custom picture on Escape and stages it on a press outside', async () => {
    const user = userEvent.setup();
    const onIconSaved = vi.fn();
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={libraryRecord} onClose={vi.fn()} onIconSaved={onIconSaved} />);
    const trigger = screen.getByRole('button', { name: 'Change icon' });
    const upload = async () => {
      await user.click(trigger);
      const input = document.querySelector('.skill-icon-editor input[type="file"]') as HTMLInputElement;
      await act(async () => fireEvent.change(input, { target: { files: [new File([new Uint8Array(4)], 'p.png', { type: 'image/png' })] } }));
      await screen.findByRole('button', { name: 'Replace' });
    };
    await upload();
    await user.keyboard('{Escape}');
    expect(document.querySelector('.skill-icon-editor')).toBeNull();
    expect(saveStagedSkillIcon).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger);
    await upload();
    await user.click(document.querySelector('.skill-detail__title') as HTMLElement);
    await waitFor(() => expect(onIconSaved).toHaveBeenCalledWith(`local:${'b'.repeat(64)}`, `local:${'b'.repeat(64)}`));
    expect(saveStagedSkillIcon).toHaveBeenCalledWith(new Uint8Array([9, 9]));
    expect(document.querySelector('.skill-icon-editor')).toBeNull();
  });

  it('shows the text of a refused picture and keeps the editor open', async () => {
    vi.mocked(processSkillIconImage).mockRejectedValueOnce(new ImageProcessingError('source-too-large'));
    const user = userEvent.setup();
    renderInEnglish(<SkillDetailPage context="device" detail={detailOf()} record={libraryRecord} onClose={vi.fn()} onIconSaved={vi.fn()} />);
    await user.click(screen.getByRole('button', { name: 'Change icon' }));
    const input = document.querySelector('.skill-icon-editor input[type="file"]') as HTMLInputElement;
    await act(async () => fireEvent.change(input, { target: { files: [new File([new Uint8Array(4)], 'big.png', { type: 'image/png' })] } }));
    expect(await screen.findByText('The original image must be 1MB or smaller')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Upload image' })).toBeTruthy();
  });

  it('reads through the cloud reader in the cloud context, with share, versions and no device badge', async () => {
    vi.mocked(readSkillFile).mockClear();
    const fileReader = vi.fn(async (entry: ManifestFile) => encodeText(files[entry.path] ?? ''));
    const onShare = vi.fn();
    const versions: DetailVersion[] = [{ id: 'v1', versionNo: '1.0.0', createdAt: '2024-01-01T00:00:00Z', releaseNotes: null, createdByDisplayName: null }];
    renderInEnglish(<SkillDetailPage context="cloud" detail={detailOf('c1', {}, versions)} fileReader={fileReader} workspaceId="w" onShare={onShare} onClose={vi.fn()} />);
    await waitFor(() => expect(fileReader).toHaveBeenCalledWith(expect.objectContaining({ path: 'docs/SKILL.md' })));
    expect(readSkillFile).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Share install link' }));
    expect(onShare).toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Versions' }));
    expect(screen.getByText('Current')).toBeTruthy();
  });
});
