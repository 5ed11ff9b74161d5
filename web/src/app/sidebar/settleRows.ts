// The end of a drag: each row is put back, by a transform, where it was just shown and then
// glides to its new place. Offsets under half a pixel are not animated.

const settleClearMs = 260;

export function snapshotRowTops(rows: readonly HTMLElement[]): Map<string, number> {
  const tops = new Map<string, number>();
  for (const row of rows) {
    const id = row.dataset.reorderId;
    if (id !== undefined) tops.set(id, row.getBoundingClientRect().top);
  }
  return tops;
}

export function settleRows(container: HTMLElement, shownTops: Map<string, number>, reduced: boolean): void {
  if (reduced) return;
  const rows = Array.from(container.querySelectorAll<HTMLElement>('[data-reorder-id]'));
  const moving = rows.filter((row) => {
    const before = shownTops.get(row.dataset.reorderId ?? '');
    if (before === undefined) return false;
    const offset = before - row.getBoundingClientRect().top;
    if (Math.abs(offset) < 0.5) return false;
    row.style.transition = 'none';
    row.style.transform = `translateY(${offset}px)`;
    return true;
  });
  if (moving.length === 0) return;
  void container.offsetHeight; // the start positions take effect before the glide begins
  for (const row of moving) {
    row.style.transition = 'transform var(--velmor-motion-standard) var(--velmor-ease-emphasized)';
    row.style.transform = '';
  }
  setTimeout(() => {
    for (const row of moving) row.style.transition = '';
  }, settleClearMs);
}
