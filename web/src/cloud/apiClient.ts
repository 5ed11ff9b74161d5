// Requests to the cloud service with the session steps around each: an expired access token is
// renewed before the request, and a 401 leads to one renewal and one repetition.
import { readAnswer, serviceRequest } from './apiTransport';
import type { ApiAnswer } from './apiTransport';
import { afterResponse, beforeRequest } from './sessionRenewal';
import type { SessionRequestOptions } from './sessionRenewal';

export { replaceApiBaseUrlPoolForTests } from './apiTransport';

export interface ApiRequestOptions extends SessionRequestOptions {
  timeoutMs?: number;
}

export async function apiFetch(path: string, init: RequestInit = {}, options: ApiRequestOptions = {}): Promise<Response> {
  const send = serviceRequest(path);
  await beforeRequest(options);
  const response = await send(init, options.timeoutMs);
  return afterResponse(response, options, () =>
    apiFetch(path, init, { autoRefresh: true, isRetry: true, timeoutMs: options.timeoutMs }),
  );
}

export async function apiRequestWithStatus<T = unknown>(
  path: string,
  init: RequestInit = {},
  options: ApiRequestOptions = {},
): Promise<ApiAnswer<T>> {
  return readAnswer<T>(await apiFetch(path, init, options));
}

export async function apiRequest<T = unknown>(path: string, init: RequestInit = {}, options: ApiRequestOptions = {}): Promise<T | undefined> {
  return (await apiRequestWithStatus<T>(path, init, options)).body;
}
