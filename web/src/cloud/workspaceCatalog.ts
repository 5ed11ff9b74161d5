// The skill catalogue of each space, cached per (user, space) for the run: a page shows the last
// list at once and reloads it; one request per pair is in flight at a time.
import type { CatalogEntry } from './records';
import { listSkillCatalog } from './skillEndpoints';

const finished = new Map<string, CatalogEntry[]>();
const inFlight = new Map<string, Promise<CatalogEntry[]>>();

function keyOf(userId: string, workspaceId: string): string {
  return `${userId}\u0000${workspaceId}`;
}

export function getCachedCatalog(userId: string | null, workspaceId: string | null): CatalogEntry[] | null {
  if (!userId || !workspaceId) return null;
  return finished.get(keyOf(userId, workspaceId)) ?? null;
}

export function loadWorkspaceCatalog(userId: string, workspaceId: string): Promise<CatalogEntry[]> {
  const key = keyOf(userId, workspaceId);
  const running = inFlight.get(key);
  if (running !== undefined) return running;
  const request = listSkillCatalog(workspaceId)
    .then((list) => {
      finished.set(key, list);
      return list;
    })
    .finally(() => {
      if (inFlight.get(key) === request) inFlight.delete(key);
    });
  inFlight.set(key, request);
  return request;
}

export const kCatalogPrefetchDelayMs = 120;

const scheduled = new Map<string, ReturnType<typeof setTimeout>>();

// A space entry held under the pointer or focus for 120 ms loads its catalogue ahead of the page;
// a pair that is cached, loading or already waiting is left alone. Failures are for the page.
export function scheduleCatalogPrefetch(userId: string | null, workspaceId: string | null): void {
  if (!userId || !workspaceId) return;
  const key = keyOf(userId, workspaceId);
  if (finished.has(key) || inFlight.has(key) || scheduled.has(key)) return;
  scheduled.set(
    key,
    setTimeout(() => {
      scheduled.delete(key);
      loadWorkspaceCatalog(userId, workspaceId).catch(() => undefined);
    }, kCatalogPrefetchDelayMs),
  );
}

export function cancelCatalogPrefetch(userId: string | null, workspaceId: string | null): void {
  if (!userId || !workspaceId) return;
  const key = keyOf(userId, workspaceId);
  const timer = scheduled.get(key);
  if (timer === undefined) return;
  clearTimeout(timer);
  scheduled.delete(key);
}
