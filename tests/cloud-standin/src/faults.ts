// Faults queued by tests: for the next matching requests, answer with a given status and body,
// wait first, or drop the connection without an answer.
export interface Fault {
  method?: string;
  // Exact path (without query), or a prefix when it ends with "*".
  path: string;
  // Only requests carrying this bearer token (tests sharing one stand-in keep to their own).
  bearer?: string;
  // Only requests whose body text contains this (for requests without a token, such as renewal).
  bodyIncludes?: string;
  status?: number;
  body?: unknown;
  headers?: Record<string, string>;
  // Sent as the raw body instead of `body` (for answers that are not JSON).
  rawBody?: string;
  delayMs?: number;
  drop?: boolean;
  // How many requests it applies to; -1 for every request until reset.
  times?: number;
}

export function parseFault(value: unknown): Fault {
  const fault = value as Record<string, unknown>;
  if (typeof fault !== 'object' || fault === null || typeof fault.path !== 'string' || !fault.path.startsWith('/')) {
    throw new Error('a fault needs a path beginning with "/"');
  }
  if (fault.status !== undefined && !(Number.isInteger(fault.status) && (fault.status as number) >= 100 && (fault.status as number) <= 599)) {
    throw new Error('status must be an HTTP status number');
  }
  if (fault.delayMs !== undefined && !(typeof fault.delayMs === 'number' && fault.delayMs >= 0)) {
    throw new Error('delayMs must be a non-negative number');
  }
  if (fault.status === undefined && fault.delayMs === undefined && fault.drop !== true) {
    throw new Error('a fault needs a status, a delay or drop');
  }
  return { ...(fault as unknown as Fault), times: typeof fault.times === 'number' ? fault.times : 1 };
}

export interface FaultTarget {
  method: string;
  path: string;
  authorization?: string;
  body: Buffer;
}

function matches(fault: Fault, { method, path, authorization, body }: FaultTarget): boolean {
  if (fault.method !== undefined && fault.method.toUpperCase() !== method) return false;
  if (fault.bearer !== undefined && authorization !== `Bearer ${fault.bearer}`) return false;
  if (fault.bodyIncludes !== undefined && !body.toString('utf8').includes(fault.bodyIncludes)) return false;
  return fault.path.endsWith('*') ? path.startsWith(fault.path.slice(0, -1)) : fault.path === path;
}

// Takes the first fault matching the request, counting down its uses.
export function takeFault(faults: Fault[], target: FaultTarget): Fault | null {
  const index = faults.findIndex((fault) => matches(fault, target));
  if (index < 0) return null;
  const fault = faults[index] as Fault;
  if (fault.times !== -1) {
    fault.times = (fault.times ?? 1) - 1;
    if (fault.times <= 0) faults.splice(index, 1);
  }
  return fault;
}
