// A fetch whose wait for the answer's head is bounded. Reading the body afterwards is not.
import { msg } from './messages';

export const kDefaultTimeoutMs = 4000;
export const kBinaryBodyTimeoutMs = 60000;
export const kLongOperationTimeoutMs = 60000;
export const kPublishTimeoutMs = 15000;

export interface TimeoutOptions {
  timeoutMs?: number;
}

// An array buffer or a typed view of one (told apart without instanceof, which fails across
// realms).
export function isBinaryBody(body: unknown): boolean {
  if (body === null || body === undefined) return false;
  return Object.prototype.toString.call(body) === '[object ArrayBuffer]' || ArrayBuffer.isView(body);
}

export async function fetchWithTimeout(url: string, init: RequestInit, options: TimeoutOptions = {}): Promise<Response> {
  // A caller's own abort signal replaces the time-out.
  if (init.signal) return fetch(url, init);
  const timeoutMs = options.timeoutMs ?? (isBinaryBody(init.body) ? kBinaryBodyTimeoutMs : kDefaultTimeoutMs);
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  try {
    return await fetch(url, { ...init, signal: controller.signal });
  } catch (failure) {
    if (timedOut) throw new Error(msg.timeout);
    throw failure;
  } finally {
    clearTimeout(timer);
  }
}
