// The base addresses of the cloud service and the pool that fails over between them. Only a
// failure to get an answer moves on to the next address; any HTTP answer is final.
import { fetchWithTimeout } from './fetchWithTimeout';
import type { TimeoutOptions } from './fetchWithTimeout';
import { msg } from './messages';

// Each value holds one address or several separated by ","; pieces are trimmed and lose their
// trailing "/", empty pieces and later duplicates are dropped.
export function parseApiBaseUrls(...values: ReadonlyArray<string | null | undefined>): string[] {
  const bases: string[] = [];
  for (const value of values) {
    if (value === null || value === undefined) continue;
    for (const piece of value.split(',')) {
      const base = piece.trim().replace(/\/+$/, '');
      if (base !== '' && !bases.includes(base)) bases.push(base);
    }
  }
  return bases;
}

export class ApiBaseUrlPool {
  readonly bases: readonly string[];
  // The address that answered last; every request starts there.
  preferredIndex = 0;

  constructor(bases: readonly string[]) {
    if (bases.length === 0) throw new Error(msg.noApiBase);
    this.bases = [...bases];
  }

  async fetch(path: string, init: RequestInit, options: TimeoutOptions = {}): Promise<Response> {
    let lastFailure: unknown;
    for (let offset = 0; offset < this.bases.length; offset += 1) {
      const index = (this.preferredIndex + offset) % this.bases.length;
      try {
        const response = await fetchWithTimeout(`${this.bases[index]}${path}`, init, options);
        this.preferredIndex = index;
        return response;
      } catch (failure) {
        lastFailure = failure;
      }
    }
    throw lastFailure instanceof Error ? lastFailure : new Error(msg.allBasesFailed);
  }
}
