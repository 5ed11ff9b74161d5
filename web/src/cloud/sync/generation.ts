// Tells the latest run of a piece of asynchronous work from earlier runs still in flight, so that
// an answer arriving after a newer run started (or after the work was called off) changes nothing.

export interface Generation {
  // Starts a run; every earlier run becomes stale.
  next(): number;
  // Makes every run so far stale without starting a new one.
  invalidate(): void;
  isCurrent(run: number): boolean;
}

export function createGeneration(): Generation {
  let current = 0;
  return {
    next: () => {
      current += 1;
      return current;
    },
    invalidate: () => {
      current += 1;
    },
    isCurrent: (run) => run === current,
  };
}
