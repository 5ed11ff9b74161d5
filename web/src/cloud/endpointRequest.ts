// How the endpoint functions call the transport: JSON bodies, answers copied or checked into
// their records, answers ignored, and pictures and blobs read as bytes.
import { apiFetch, apiRequest, apiRequestWithStatus } from './apiClient';
import type { ApiRequestOptions } from './apiClient';
import { ApiError } from './apiError';
import { copiedAnswer, readErrorBody } from './apiTransport';
import { readBytes } from './responseBody';

export { jsonInit } from './apiTransport';

export async function requestCopied<T>(
  path: string,
  init: RequestInit,
  options: ApiRequestOptions,
  copy: (value: unknown) => T,
): Promise<T> {
  return copiedAnswer(await apiRequestWithStatus(path, init, options), copy);
}

export async function requestIgnored(path: string, init: RequestInit, options: ApiRequestOptions = {}): Promise<void> {
  await apiRequest(path, init, options);
}

// A binary answer; an unsuccessful one fails with the body's `message` when it is JSON with one
// (unless `ownTextOnly`), else with the caller's text for the status.
export async function requestBytes(
  path: string,
  init: RequestInit,
  limit: number,
  failText: (status: number) => string,
  ownTextOnly = false,
): Promise<{ bytes: Uint8Array; type: string }> {
  const response = await apiFetch(path, init);
  if (response.status < 200 || response.status > 299) {
    const body = await readErrorBody(response);
    const text = !ownTextOnly && body.message !== undefined ? body.message : failText(response.status);
    throw new ApiError(text, response.status, { code: body.code });
  }
  return { bytes: await readBytes(response, limit), type: response.headers.get('content-type') ?? '' };
}
