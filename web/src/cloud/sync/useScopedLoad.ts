// State loaded for one scope (the signed-in user and the set of spaces). A change of scope loads
// again; the state of another scope is never shown; a load that a newer one overtook is dropped.
import { useCallback, useEffect, useMemo, useState } from 'react';

import { createGeneration } from './generation';

export interface ScopedLoad<S> {
  scopeKey: string;
  state: S;
  // Loads again; resolves when this load has finished or was overtaken.
  refresh: () => Promise<void>;
  // Changes the state of the current scope; a state of another scope stays untouched.
  update: (change: (state: S) => S) => void;
}

export const signedOutScope = 'signed-out';

// The user id and the ascending space ids, joined with U+0000.
export function spaceScopeKey(ownerUserId: string | null, workspaceIds: readonly string[]): string {
  if (ownerUserId === null) return signedOutScope;
  return [ownerUserId, ...[...workspaceIds].sort()].join('\u0000');
}

// `load` gets the ascending space ids; it runs only for a signed-in user with spaces (otherwise
// the state is `empty`) and must keep its identity, as must `empty`. A load whose state `same`
// finds equal to the current one keeps the current state, so that what depends on it does not
// run again.
export function useScopedLoad<S>(
  ownerUserId: string | null,
  workspaces: ReadonlyArray<{ id: string }>,
  load: (workspaceIds: string[]) => Promise<S>,
  empty: S,
  same: (a: S, b: S) => boolean = Object.is,
): ScopedLoad<S> {
  const ids = workspaces.map((w) => w.id).sort();
  const scopeKey = spaceScopeKey(ownerUserId, ids);
  // The same scope key always means the same user and set of spaces, so the loader of the render
  // that saw the key first serves the whole scope.
  const loadScope = useMemo(
    () => (ownerUserId === null || ids.length === 0 ? null : () => load(ids)),
    [scopeKey, load],
  );
  const [stored, setStored] = useState<{ key: string; state: S }>({ key: scopeKey, state: empty });
  const [generation] = useState(createGeneration);

  const refresh = useCallback(async () => {
    const run = generation.next();
    if (loadScope === null) {
      setStored({ key: scopeKey, state: empty });
      return;
    }
    const state = await loadScope();
    if (!generation.isCurrent(run)) return;
    setStored((previous) => (previous.key === scopeKey && same(previous.state, state) ? previous : { key: scopeKey, state }));
  }, [generation, scopeKey, loadScope, empty, same]);

  useEffect(() => {
    void refresh();
    return () => generation.invalidate();
  }, [generation, refresh]);

  const update = useCallback(
    (change: (state: S) => S) =>
      setStored((previous) => (previous.key === scopeKey ? { key: scopeKey, state: change(previous.state) } : previous)),
    [scopeKey],
  );

  return { scopeKey, state: stored.key === scopeKey ? stored.state : empty, refresh, update };
}

export interface SpaceEntries<T> {
  workspaceId: string;
  entries: T[];
}

// Asks every space at once and waits for all of them. `ready` only when every space answered; the
// entries of the spaces that did answer are kept either way, in the order of `workspaceIds`, and
// `failures` holds why each other space did not.
export async function loadEverySpace<T>(
  workspaceIds: readonly string[],
  load: (workspaceId: string) => Promise<T[]>,
): Promise<{ spaces: SpaceEntries<T>[]; ready: boolean; failures: Map<string, unknown> }> {
  const settled = await Promise.allSettled(workspaceIds.map((id) => load(id)));
  const failures = new Map<string, unknown>();
  const spaces = workspaceIds.map((workspaceId, index) => {
    const result = settled[index] as PromiseSettledResult<T[]>;
    if (result.status === 'rejected') failures.set(workspaceId, result.reason);
    return { workspaceId, entries: result.status === 'fulfilled' ? result.value : [] };
  });
  return { spaces, ready: failures.size === 0, failures };
}
