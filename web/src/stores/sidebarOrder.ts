// Orders of the sidebar lists: a saved order applied to the current ids, and reordering the
// visible part of a filtered list.

export type NewIdPlacement = 'first' | 'last';

export function applySavedOrder(
  currentIds: readonly string[],
  savedOrder: readonly string[],
  placement: NewIdPlacement = 'first',
): string[] {
  if (savedOrder.length === 0) return [...currentIds];
  const current = new Set(currentIds);
  const saved = new Set(savedOrder);
  const known: string[] = [];
  const placed = new Set<string>();
  for (const id of savedOrder) {
    if (current.has(id) && !placed.has(id)) {
      placed.add(id);
      known.push(id);
    }
  }
  const fresh = currentIds.filter((id) => !saved.has(id));
  return placement === 'first' ? [...fresh, ...known] : [...known, ...fresh];
}

// Each id of `subset` is replaced, in place, by the next id of `newOrder` (kept when the new order
// is used up); other ids stay where they are.
export function replaceSubsetOrder(
  ids: readonly string[],
  subset: readonly string[],
  newOrder: readonly string[],
): string[] {
  const members = new Set(subset);
  let next = 0;
  return ids.map((id) => {
    if (!members.has(id)) return id;
    if (next >= newOrder.length) return id;
    return newOrder[next++] as string;
  });
}
