import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../host/operations/dialogOperations', () => ({ openFolderDialog: vi.fn() }));
vi.mock('../host/scanCommands', () => ({ canonicalizeScanSourcePath: vi.fn() }));

import { openFolderDialog } from '../host/operations/dialogOperations';
import { canonicalizeScanSourcePath } from '../host/scanCommands';
import { addProjectFolder, removeProjectFolder } from './projectFolders';
import { useSettingsStore } from './useSettingsStore';

const dialog = vi.mocked(openFolderDialog);
const canonicalize = vi.mocked(canonicalizeScanSourcePath);

function sources(): string[] {
  return useSettingsStore.getState().scanSources.map((source) => source.path);
}

beforeEach(() => {
  localStorage.clear();
  useSettingsStore.getState().setScanSources([
    { kind: 'project', path: '/work/alpha' },
    { kind: 'project', path: '/work/link-to-beta' },
  ]);
  // The native side resolves links and trailing separators; "/work/link-to-beta" is "/work/beta".
  canonicalize.mockImplementation(async (path: string) => {
    if (path.startsWith('/missing')) throw '无法访问扫描目录：No such file or directory';
    return path.replace('/work/link-to-beta', '/work/beta').replace(/\/+$/, '');
  });
});

describe('addProjectFolder', () => {
  const cases: { name: string; chosen: string | null; want: string; added?: string }[] = [
    { name: 'a new sibling folder is added canonical', chosen: '/work/gamma/', want: 'added', added: '/work/gamma' },
    { name: 'a folder whose name only shares a prefix is no overlap', chosen: '/work/alphabet', want: 'added', added: '/work/alphabet' },
    { name: 'the same folder is refused', chosen: '/work/alpha/', want: 'overlap' },
    { name: 'a folder inside an added one is refused', chosen: '/work/alpha/src', want: 'overlap' },
    { name: 'a parent of an added one is refused', chosen: '/work', want: 'overlap' },
    { name: 'the target of an added link is refused', chosen: '/work/beta/docs', want: 'overlap' },
    { name: 'a cancelled dialog changes nothing', chosen: null, want: 'cancelled' },
    { name: 'a folder the native side refuses fails', chosen: '/missing/x', want: 'failed' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      dialog.mockResolvedValue(c.chosen);
      const before = sources();
      const outcome = await addProjectFolder('Add project', 'linux');
      expect(outcome.kind).toBe(c.want);
      expect(sources()).toEqual(c.added === undefined ? before : [...before, c.added]);
    });
  }

  it('passes the dialog title and fails when the dialog cannot open', async () => {
    dialog.mockRejectedValue(new TypeError("Cannot read properties of undefined (reading 'invoke')"));
    expect((await addProjectFolder('Add project', 'linux')).kind).toBe('failed');
    expect(dialog).toHaveBeenCalledWith({ title: 'Add project' });
  });

  it('compares without letter case on Windows', async () => {
    useSettingsStore.getState().setScanSources([{ kind: 'project', path: 'C:\\Work\\Alpha' }]);
    canonicalize.mockImplementation(async (path: string) => path);
    dialog.mockResolvedValue('c:/work/alpha/');
    expect((await addProjectFolder('Add project', 'windows')).kind).toBe('overlap');
    expect((await addProjectFolder('Add project', 'linux')).kind).toBe('added');
  });

  it('keeps the stored path of an added folder that can no longer be resolved', async () => {
    useSettingsStore.getState().setScanSources([{ kind: 'project', path: '/missing/old' }]);
    dialog.mockResolvedValue('/missing/old/sub');
    expect((await addProjectFolder('Add project', 'linux')).kind).toBe('failed');
    dialog.mockResolvedValue('/work/new');
    expect((await addProjectFolder('Add project', 'linux')).kind).toBe('added');
    expect(sources()).toEqual(['/missing/old', '/work/new']);
  });
});

describe('removeProjectFolder', () => {
  it('removes exactly that folder', () => {
    removeProjectFolder('/work/alpha');
    expect(sources()).toEqual(['/work/link-to-beta']);
  });
});
