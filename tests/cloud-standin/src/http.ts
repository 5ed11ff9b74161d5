// Small pieces shared by every route: the request as the handlers see it, answers, and the
// error answers of the service (a JSON body with `code` and `message`).
import type { IncomingMessage, ServerResponse } from 'node:http';

export interface StandinRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: IncomingMessage['headers'];
  // The raw body; `json` is its parsed form when the body was JSON (undefined when empty).
  body: Buffer;
  json: unknown;
  params: Record<string, string>;
}

export interface Answer {
  status: number;
  headers?: Record<string, string>;
  body?: Buffer | string;
}

// Thrown by handlers for an unsuccessful answer; the server writes it as the service's error body.
export class ServiceError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
    readonly extra: Record<string, unknown> = {},
  ) {
    super(message);
  }
}

export function json(status: number, value: unknown): Answer {
  return {
    status,
    headers: { 'content-type': 'application/json; charset=utf-8' },
    body: JSON.stringify(value),
  };
}

export function noContent(): Answer {
  return { status: 204 };
}

export function bytes(content: Buffer, type: string): Answer {
  return { status: 200, headers: { 'content-type': type, 'cache-control': 'no-store' }, body: content };
}

export function errorAnswer(error: ServiceError): Answer {
  return json(error.status, { code: error.code, message: error.message, ...error.extra });
}

export const badRequest = (message: string, code = 'INVALID_REQUEST') => new ServiceError(400, code, message);
export const notFound = (message: string) => new ServiceError(404, 'NOT_FOUND', message);
export const forbidden = (message: string) => new ServiceError(403, 'FORBIDDEN', message);
export const conflict = (message: string, code = 'CONFLICT') => new ServiceError(409, code, message);

// The parsed JSON body as an object; anything else is refused.
export function bodyObject(request: StandinRequest): Record<string, unknown> {
  const value = request.json;
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw badRequest('request body must be a JSON object');
  }
  return value as Record<string, unknown>;
}

export function requiredText(body: Record<string, unknown>, key: string): string {
  const value = body[key];
  if (typeof value !== 'string' || value === '') throw badRequest(`${key} is required`);
  return value;
}

export function optionalText(body: Record<string, unknown>, key: string): string | null {
  const value = body[key];
  if (value === undefined || value === null) return null;
  if (typeof value !== 'string') throw badRequest(`${key} must be a string`);
  return value;
}

export function textList(body: Record<string, unknown>, key: string): string[] {
  const value = body[key];
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.some((item) => typeof item !== 'string')) {
    throw badRequest(`${key} must be a list of strings`);
  }
  return value as string[];
}

export function writeAnswer(response: ServerResponse, answer: Answer, extraHeaders: Record<string, string>): void {
  const headers = { ...extraHeaders, ...answer.headers };
  const body = answer.body === undefined ? undefined : Buffer.from(answer.body);
  if (body !== undefined) headers['content-length'] = String(body.length);
  response.writeHead(answer.status, headers);
  response.end(body);
}

// Reads the whole body, refusing more than `limit` bytes.
export function readBody(request: IncomingMessage, limit: number): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    request.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > limit) {
        reject(new ServiceError(413, 'PAYLOAD_TOO_LARGE', `request body exceeds ${limit} bytes`));
        request.resume();
        return;
      }
      chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks)));
    request.on('error', reject);
  });
}

export function nowIso(): string {
  return new Date().toISOString();
}
