import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { LibrarySkillListItem } from '../host/records/libraryRecords';
import type { ScannedSkill } from '../host/records/scanRecords';
import { applySavedOrder, replaceSubsetOrder } from './sidebarOrder';
import { useWorkspaceStore } from './useWorkspaceStore';
import type { WorkspaceRecord } from './useWorkspaceStore';

vi.mock('../host/libraryCommands', () => ({ listLibrarySkills: vi.fn() }));
vi.mock('../host/scanCommands', () => ({
  getSkillScanState: vi.fn(async () => ({ firstSeen: { '/s/a': 5 }, lastScanPaths: ['/s/a'] })),
  saveSkillScanState: vi.fn(async () => undefined),
}));

const skill = (path: string) => ({ path }) as ScannedSkill;

describe('sidebar orders', () => {
  it('applies a saved order with new ids first or last', () => {
    expect(applySavedOrder(['A', 'B', 'C'], ['C', 'X', 'A'])).toEqual(['B', 'C', 'A']);
    expect(applySavedOrder(['A', 'B', 'C'], ['C', 'X', 'A'], 'last')).toEqual(['C', 'A', 'B']);
    expect(applySavedOrder(['A', 'B'], [])).toEqual(['A', 'B']);
    expect(applySavedOrder(['A', 'B'], ['B', 'B', 'A'])).toEqual(['B', 'A']);
  });

  it('reorders only the visible subset in place', () => {
    expect(replaceSubsetOrder(['A', 'B', 'C', 'D'], ['B', 'D'], ['D', 'B'])).toEqual(['A', 'D', 'C', 'B']);
    expect(replaceSubsetOrder(['A', 'B', 'C'], ['A', 'C'], ['C'])).toEqual(['C', 'B', 'C']);
  });
});

describe('navigation store', () => {
  beforeEach(() => localStorage.clear());

  async function freshNavigation() {
    vi.resetModules();
    return (await import('./useNavigationStore')).useNavigationStore;
  }

  it('starts on the device page after a restart and keeps only the persisted fields', async () => {
    localStorage.setItem(
      'velmor-navigation',
      JSON.stringify({
        state: {
          route: { page: 'settings' },
          deviceScope: 'project',
          selectedAgent: 'codex',
          selectedProject: '/p',
          scopeCollapsed: true,
          sidebarOrder: { spaces: ['s1', 7, null], agents: 'codex', extra: ['x'] },
        },
        version: 0,
      }),
    );
    const store = await freshNavigation();
    const state = store.getState();
    expect(state.route).toEqual({ page: 'device-skills' });
    expect(state.deviceScope).toBe('global');
    expect(state.selectedAgent).toBeNull();
    expect(state.selectedProject).toBe('/p');
    expect(state.scopeCollapsed).toBe(true);
    expect(state.sidebarOrder).toEqual({ spaces: ['s1'], agents: [], projects: [] });
  });

  it('falls back to the defaults for a damaged item', async () => {
    const cases = [
      '{not json',
      JSON.stringify({ state: { scopeCollapsed: 'yes', selectedProject: 42, sidebarOrder: 'x' }, version: 0 }),
      JSON.stringify({ state: null, version: 0 }),
      JSON.stringify([1, 2]),
    ];
    for (const item of cases) {
      localStorage.setItem('velmor-navigation', item);
      const state = (await freshNavigation()).getState();
      expect(state.scopeCollapsed, item).toBe(false);
      expect(state.selectedProject, item).toBeNull();
      expect(state.sidebarOrder, item).toEqual({ spaces: [], agents: [], projects: [] });
      expect(state.route, item).toEqual({ page: 'device-skills' });
    }
  });

  it('restores three empty lists when the order is missing', async () => {
    localStorage.setItem('velmor-navigation', JSON.stringify({ state: { scopeCollapsed: false }, version: 0 }));
    const store = await freshNavigation();
    expect(store.getState().sidebarOrder).toEqual({ spaces: [], agents: [], projects: [] });
  });

  it('selects an agent or a project, never both, and persists after changes', async () => {
    const store = await freshNavigation();
    store.getState().selectProject('/p');
    store.getState().selectAgent('codex');
    expect(store.getState()).toMatchObject({ selectedAgent: 'codex', selectedProject: null });
    store.getState().setSidebarOrder('agents', ['codex', 'cursor']);
    store.getState().navigate({ page: 'settings' });
    expect(JSON.parse(localStorage.getItem('velmor-navigation') ?? 'null')).toEqual({
      state: {
        scopeCollapsed: false,
        sidebarOrder: { spaces: [], agents: ['codex', 'cursor'], projects: [] },
        selectedProject: null,
      },
      version: 0,
    });
  });
});

describe('library store', () => {
  async function freshLibrary() {
    vi.resetModules();
    const store = (await import('./useLibraryStore')).useLibraryStore;
    const commands = await import('../host/libraryCommands');
    const scan = await import('../host/scanCommands');
    return { store, commands, scan };
  }

  it('counts added and removed paths and keeps first-seen times', async () => {
    vi.useFakeTimers();
    try {
      const { store, scan } = await freshLibrary();
      vi.setSystemTime(1_000);
      expect(store.getState().applyScanResult([skill('/a'), skill('/b')], 'u1')).toEqual({ added: 2, removed: 0 });
      const firstSeen = store.getState().skillFirstSeen;
      expect(firstSeen).toEqual({ '/a': 1_000, '/b': 1_000 });
      vi.setSystemTime(2_000);
      expect(store.getState().applyScanResult([skill('/b'), skill('/a')])).toEqual({ added: 0, removed: 0 });
      expect(store.getState().skillFirstSeen).toBe(firstSeen);
      expect(store.getState().lastScanOwnerUserId).toBeNull();
      expect(store.getState().applyScanResult([skill('/c')])).toEqual({ added: 1, removed: 2 });
      expect(store.getState().skillFirstSeen).toEqual({ '/a': 1_000, '/b': 1_000, '/c': 2_000 });
      expect(scan.saveSkillScanState).not.toHaveBeenCalled();
      await vi.runAllTimersAsync();
      expect(scan.saveSkillScanState).toHaveBeenLastCalledWith({ '/a': 1_000, '/b': 1_000, '/c': 2_000 }, ['/c']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps the previous list when listing fails', async () => {
    const { store, commands } = await freshLibrary();
    const previous = [{ id: 'x' } as LibrarySkillListItem];
    store.getState().setLibraryViews(previous);
    vi.mocked(commands.listLibrarySkills).mockRejectedValueOnce('数据库错误');
    await store.getState().refreshLibraryViews('u');
    expect(store.getState().libraryViews).toBe(previous);
    vi.mocked(commands.listLibrarySkills).mockResolvedValueOnce([{ id: 'y' } as LibrarySkillListItem]);
    await store.getState().refreshLibraryViews(null);
    expect(commands.listLibrarySkills).toHaveBeenLastCalledWith(true, null);
    expect(store.getState().libraryViews.map((v) => v.id)).toEqual(['y']);
  });

  it('drops a listing that is no longer wanted when it arrives', async () => {
    const { store, commands } = await freshLibrary();
    const previous = [{ id: 'x' } as LibrarySkillListItem];
    store.getState().setLibraryViews(previous);
    let wanted = true;
    vi.mocked(commands.listLibrarySkills).mockImplementationOnce(async () => {
      wanted = false;
      return [{ id: 'of-the-user-who-left' } as LibrarySkillListItem];
    });
    await store.getState().refreshLibraryViews('u', () => wanted);
    expect(store.getState().libraryViews).toBe(previous);
  });

  it('loads the saved scan state and patches one view path', async () => {
    const { store } = await freshLibrary();
    await store.getState().loadScanMeta();
    expect(store.getState().skillFirstSeen).toEqual({ '/s/a': 5 });
    store.getState().setLibraryViews([{ id: 'a', libraryPath: '/1', relPath: '1' }, { id: 'b', libraryPath: '/2', relPath: '2' }] as LibrarySkillListItem[]);
    store.getState().updateLibraryViewPath('b', '/space/2', 'space/2');
    expect(store.getState().libraryViews.map((v) => [v.id, v.libraryPath, v.relPath])).toEqual([
      ['a', '/1', '1'],
      ['b', '/space/2', 'space/2'],
    ]);
  });
});

describe('workspace store', () => {
  const ws = (id: string, workspaceType: WorkspaceRecord['workspaceType']) => ({ id, workspaceType });
  beforeEach(() => useWorkspaceStore.getState().activateWorkspaceScope(null));

  it('ignores answers for another owner', () => {
    const store = useWorkspaceStore;
    store.getState().activateWorkspaceScope('u1');
    store.getState().replaceWorkspaces('u2', [ws('t', 'team')]);
    store.getState().setLoading('u2', true);
    expect(store.getState()).toMatchObject({ ownerUserId: 'u1', workspaces: [], loading: false });
  });

  it('chooses the current team space and moves on when it is deleted', () => {
    const store = useWorkspaceStore;
    store.getState().activateWorkspaceScope('u1');
    store.getState().replaceWorkspaces('u1', [ws('p', 'personal'), ws('c', 'creator'), ws('t1', 'team'), ws('t2', 'team')]);
    expect(store.getState().currentTeamWorkspaceId).toBe('t1');
    store.getState().selectTeamWorkspace('u1', 't2');
    expect(store.getState().currentTeamWorkspaceId).toBe('t2');
    store.getState().replaceWorkspaces('u1', [ws('p', 'personal'), ws('c', 'creator'), ws('t1', 'team')]);
    expect(store.getState().currentTeamWorkspaceId).toBe('t1');
    store.getState().replaceWorkspaces('u1', [ws('p', 'personal'), ws('c', 'creator')]);
    expect(store.getState().currentTeamWorkspaceId).toBe('c');
    store.getState().selectTeamWorkspace('u1', 'p');
    expect(store.getState().currentTeamWorkspaceId).toBeNull();
  });

  it('resets for a new owner only', () => {
    const store = useWorkspaceStore;
    store.getState().activateWorkspaceScope('u1');
    store.getState().replaceWorkspaces('u1', [ws('t', 'team')]);
    store.getState().activateWorkspaceScope('u1');
    expect(store.getState().workspaces).toHaveLength(1);
    store.getState().activateWorkspaceScope('u2');
    expect(store.getState()).toMatchObject({ ownerUserId: 'u2', workspaces: [], currentTeamWorkspaceId: null, error: null });
  });
});
