// Runs an asynchronous worker over a list with at most `limit` calls in flight (every bulk blob
// transfer uses 32), keeping the results in the order of the items.

export const kBlobTransferConcurrency = 32;

// The first failure rejects at once. Workers already running finish unobserved; no further item
// is started after a failure, so a broken transfer does not go on sending the rest of a skill.
export function mapWithConcurrency<T, R>(
  items: readonly T[],
  limit: number,
  worker: (item: T, index: number) => Promise<R>,
): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  let failed = false;
  const run = async (): Promise<void> => {
    while (!failed && next < items.length) {
      const index = next;
      next += 1;
      try {
        results[index] = await worker(items[index] as T, index);
      } catch (failure) {
        failed = true;
        throw failure;
      }
    }
  };
  const count = Math.max(1, Math.min(limit, items.length));
  return Promise.all(Array.from({ length: count }, run)).then(() => results);
}
