import { describe, expect, it } from 'vitest';

import { createGeneration } from './generation';

describe('createGeneration', () => {
  it('keeps only the latest run current, and none after invalidation', () => {
    const generation = createGeneration();
    const first = generation.next();
    expect(generation.isCurrent(first)).toBe(true);
    const second = generation.next();
    expect([generation.isCurrent(first), generation.isCurrent(second)]).toEqual([false, true]);
    generation.invalidate();
    expect(generation.isCurrent(second)).toBe(false);
    const third = generation.next();
    expect(generation.isCurrent(third)).toBe(true);
    expect(createGeneration().isCurrent(third)).toBe(false);
  });
});
