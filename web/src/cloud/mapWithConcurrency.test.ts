import { describe, expect, it } from 'vitest';

import { mapWithConcurrency } from './mapWithConcurrency';

// A worker whose calls finish in the order the test releases them.
function gate() {
  let inFlight = 0;
  let most = 0;
  const started: number[] = [];
  const release = new Map<number, (fail?: Error) => void>();
  const worker = (item: number) =>
    new Promise<number>((resolve, reject) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      started.push(item);
      release.set(item, (fail) => {
        inFlight -= 1;
        if (fail) reject(fail);
        else resolve(item * 10);
      });
    });
  return { worker, started, release, most: () => most };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('mapWithConcurrency', () => {
  it('keeps at most the limit in flight and the results in item order', async () => {
    const g = gate();
    const items = Array.from({ length: 70 }, (_, i) => i);
    const all = mapWithConcurrency(items, 32, g.worker);
    await turn();
    expect(g.started).toHaveLength(32);
    // Finish them out of order: the last started first.
    while (g.release.size > 0) {
      const last = [...g.release.keys()].pop() as number;
      g.release.get(last)?.();
      g.release.delete(last);
      await turn();
    }
    expect(await all).toEqual(items.map((i) => i * 10));
    expect(g.most()).toBe(32);
  });

  it('runs one worker for an empty list and resolves to an empty list', async () => {
    expect(await mapWithConcurrency([], 32, async () => 1)).toEqual([]);
  });

  it('treats a limit below one as one', async () => {
    const g = gate();
    const all = mapWithConcurrency([1, 2, 3], 0, g.worker);
    await turn();
    expect(g.started).toEqual([1]);
    for (const item of [1, 2, 3]) {
      g.release.get(item)?.();
      await turn();
    }
    expect(await all).toEqual([10, 20, 30]);
  });

  it('rejects with the first failure at once and starts nothing more', async () => {
    const g = gate();
    const all = mapWithConcurrency([1, 2, 3, 4, 5], 2, g.worker);
    await turn();
    g.release.get(2)?.(new Error('second failed'));
    await expect(all).rejects.toThrow('second failed');
    g.release.get(1)?.();
    await turn();
    expect(g.started).toEqual([1, 2]);
  });
});
