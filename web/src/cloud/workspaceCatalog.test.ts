import { afterEach, describe, expect, it, vi } from 'vitest';

import type { CatalogEntry } from './records';

const listSkillCatalog = vi.fn<(workspaceId: string) => Promise<CatalogEntry[]>>();
vi.mock('./skillEndpoints', () => ({ listSkillCatalog: (id: string) => listSkillCatalog(id) }));

const { getCachedCatalog, loadWorkspaceCatalog } = await import('./workspaceCatalog');

function entry(id: string): CatalogEntry {
  return { skill: { id } as CatalogEntry['skill'], latestVersion: null, installations: [] };
}

afterEach(() => listSkillCatalog.mockReset());

describe('workspace catalogue cache', () => {
  it('shares one request per user and space, caches its answer and keeps it over a failure', async () => {
    let answer: (list: CatalogEntry[]) => void = () => undefined;
    listSkillCatalog.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const first = loadWorkspaceCatalog('u1', 'w1');
    expect(loadWorkspaceCatalog('u1', 'w1')).toBe(first);
    expect(getCachedCatalog('u1', 'w1')).toBeNull();
    answer([entry('a')]);
    await first;
    expect(listSkillCatalog).toHaveBeenCalledTimes(1);
    expect(getCachedCatalog('u1', 'w1')).toEqual([entry('a')]);
    // Another user's view of the same space is its own entry.
    expect(getCachedCatalog('u2', 'w1')).toBeNull();

    listSkillCatalog.mockRejectedValueOnce(new TypeError('Load failed'));
    await expect(loadWorkspaceCatalog('u1', 'w1')).rejects.toThrow('Load failed');
    expect(getCachedCatalog('u1', 'w1')).toEqual([entry('a')]);
    // The failed request is forgotten: the next load asks again.
    listSkillCatalog.mockResolvedValueOnce([entry('b')]);
    await expect(loadWorkspaceCatalog('u1', 'w1')).resolves.toEqual([entry('b')]);
    expect(listSkillCatalog).toHaveBeenCalledTimes(3);
  });

  it('has nothing cached without both ids', () => {
    expect(getCachedCatalog(null, 'w1')).toBeNull();
    expect(getCachedCatalog('u1', '')).toBeNull();
  });
});
