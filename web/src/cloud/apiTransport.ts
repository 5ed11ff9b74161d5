// The way to the cloud service below the session steps: the shared pool of base addresses, the
// common headers, and the decoding of answers into bodies, records or `ApiError`s. The renewal of
// the session sends through here directly, so this module knows nothing of renewal.
import { useSettingsStore } from '../stores/useSettingsStore';
import { ApiBaseUrlPool } from './apiBaseUrls';
import { configuredApiBases } from './apiConfig';
import { ApiError } from './apiError';
import { ShapeError } from './copyRecords';
import { describeApiError } from './describeApiError';
import { msg } from './messages';
import { kJsonAnswerLimit, readText } from './responseBody';
import { getAccessToken } from './session';

export interface ApiAnswer<T = unknown> {
  status: number;
  body: T | undefined;
}

// Built once when the interface loads; an empty list leaves the service unreachable, and every
// request fails with the reason.
let pool: ApiBaseUrlPool | Error = createPool(configuredApiBases());

function createPool(bases: readonly string[]): ApiBaseUrlPool | Error {
  try {
    return new ApiBaseUrlPool(bases);
  } catch (failure) {
    return failure as Error;
  }
}

export function replaceApiBaseUrlPoolForTests(bases: readonly string[]): void {
  pool = createPool(bases);
}

// Only paths of the service itself are requested, so no token ever goes to another host.
function assertServicePath(path: string): void {
  if (typeof path !== 'string' || !path.startsWith('/')) throw new Error(msg.notServicePath);
}

function isBlob(body: unknown): boolean {
  return typeof Blob !== 'undefined' && body instanceof Blob;
}

function requestHeaders(init: RequestInit): Headers {
  const headers = new Headers();
  if (!isBlob(init.body)) headers.set('Content-Type', 'application/json');
  const token = getAccessToken();
  if (token !== null) headers.set('Authorization', `Bearer ${token}`);
  new Headers(init.headers).forEach((value, name) => headers.set(name, value));
  return headers;
}

export type ServiceSend = (init: RequestInit, timeoutMs?: number) => Promise<Response>;

// The path is checked and the pool taken before anything is awaited; the headers, with the access
// token, are made only when the request leaves, so a renewal in between is sent along.
export function serviceRequest(path: string): ServiceSend {
  assertServicePath(path);
  if (pool instanceof Error) throw pool;
  const shared = pool;
  return (init, timeoutMs) => shared.fetch(path, { ...init, headers: requestHeaders(init) }, { timeoutMs });
}

// The web platform's JSON writer leaves out keys whose value is absent.
export function jsonInit(method: string, body?: unknown, headers?: Record<string, string>): RequestInit {
  return { method, body: body === undefined ? undefined : JSON.stringify(body), headers };
}

function textList(value: unknown): string[] | undefined {
  return Array.isArray(value) && value.every((item) => typeof item === 'string') ? value : undefined;
}

export interface ErrorBody {
  code?: string;
  message?: string;
  labels?: string[];
  files?: string[];
  riskLevel?: unknown;
}

// The service's error body of an unsuccessful answer, as far as it is readable JSON.
export async function readErrorBody(response: Response): Promise<ErrorBody> {
  let body: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(await readText(response, kJsonAnswerLimit));
    if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) body = parsed as Record<string, unknown>;
  } catch {
    // not JSON, or too large to read: only the status speaks
  }
  return {
    code: typeof body.code === 'string' ? body.code : undefined,
    message: typeof body.message === 'string' ? body.message : undefined,
    labels: textList(body.labels),
    files: textList(body.files),
    riskLevel: body.riskLevel,
  };
}

async function apiErrorOf(response: Response): Promise<ApiError> {
  const { code, message, ...details } = await readErrorBody(response);
  const fallback = message ?? msg.apiStatus(response.status, response.statusText);
  const text = describeApiError(useSettingsStore.getState().locale, code, fallback, details);
  return new ApiError(text, response.status, { code, ...details });
}

// A successful answer's JSON body (none for 204 or an empty one); any other status fails with the
// service's error.
export async function readAnswer<T = unknown>(response: Response): Promise<ApiAnswer<T>> {
  if (response.status < 200 || response.status > 299) throw await apiErrorOf(response);
  if (response.status === 204) return { status: 204, body: undefined };
  const text = await readText(response, kJsonAnswerLimit);
  if (text === '') return { status: response.status, body: undefined };
  try {
    return { status: response.status, body: JSON.parse(text) as T };
  } catch (failure) {
    // The parser's own text, with the status of the answer.
    throw new ApiError((failure as Error).message, response.status);
  }
}

// The answer's body copied into its record; a body of another shape is an invalid answer.
export function copiedAnswer<T>(answer: ApiAnswer, copy: (value: unknown) => T): T {
  try {
    return copy(answer.body);
  } catch (failure) {
    if (failure instanceof ShapeError) throw new ApiError(msg.invalidResponse, answer.status);
    throw failure;
  }
}
