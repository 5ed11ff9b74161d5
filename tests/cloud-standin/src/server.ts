// The stand-in server: HTTP by default, HTTPS when given a certificate. Every request is logged
// (except the control API's own), answered with CORS headers for the app's origins, subjected to
// queued faults and then routed.
import { createServer as createHttpServer } from 'node:http';
import type { IncomingMessage, Server, ServerResponse } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import type { AddressInfo, Socket } from 'node:net';

import { authenticate } from './auth.ts';
import { handleControl, resetState } from './control.ts';
import type { LoggedRequest, StandinState } from './control.ts';
import { takeFault } from './faults.ts';
import type { Fault } from './faults.ts';
import { badRequest, errorAnswer, json, readBody, ServiceError, writeAnswer } from './http.ts';
import type { Answer, StandinRequest } from './http.ts';
import { emptyModel, sha256Hex } from './model.ts';
import { matchRoute } from './router.ts';
import type { Route } from './router.ts';
import { serviceRoutes } from './routes/index.ts';

export interface StandinOptions {
  host?: string;
  port?: number;
  tls?: { cert: string | Buffer; key: string | Buffer };
  // Origins whose pages may call the API (CORS); the desktop program's page by default.
  appOrigins?: string[];
}

export interface Standin {
  url: string;
  state: StandinState;
  close(): Promise<void>;
}

const kReviewHeader = 'x-velmor-review';
const kAllowedHeaders = `authorization, content-type, ${kReviewHeader}`;
const kAllowedMethods = 'GET, POST, PUT, PATCH, DELETE, OPTIONS';
const kJsonLimit = 8 * 1024 * 1024;
const kBlobLimit = 64 * 1024 * 1024;
const kLogLimit = 5000;

function corsHeaders(origin: string | undefined, allowed: readonly string[]): Record<string, string> | null {
  if (origin === undefined || !allowed.includes(origin)) return null;
  return { 'access-control-allow-origin': origin, vary: 'Origin' };
}

function logRequest(state: StandinState, request: StandinRequest): void {
  const entry: LoggedRequest = {
    seq: (state.log.at(-1)?.seq ?? 0) + 1,
    method: request.method,
    path: request.path,
    query: request.query.toString(),
    headers: { ...request.headers },
    body: request.json === undefined ? null : request.json,
    bodySize: request.body.length,
    bodySha256: request.body.length === 0 ? null : sha256Hex(request.body),
  };
  state.log.push(entry);
  if (state.log.length > kLogLimit) state.log.shift();
}

function parseJsonBody(request: StandinRequest): void {
  const type = request.headers['content-type'] ?? '';
  if (request.body.length === 0 || !type.includes('application/json')) return;
  try {
    request.json = JSON.parse(request.body.toString('utf8'));
  } catch {
    throw new ServiceError(400, 'INVALID_JSON', 'request body is not valid JSON');
  }
}

// The review header belongs to the two publish calls, with the value "1", and to nothing else.
function checkReviewHeader(route: Route, request: StandinRequest): void {
  const header = request.headers[kReviewHeader];
  if (route.review === true && header !== '1') {
    throw badRequest(`${route.name} must carry the header ${kReviewHeader}: 1`, 'REVIEW_HEADER_REQUIRED');
  }
  if (route.review !== true && header !== undefined) {
    throw badRequest(`${route.name} must not carry the header ${kReviewHeader}`, 'REVIEW_HEADER_UNEXPECTED');
  }
}

async function route(state: StandinState, request: StandinRequest, origin: string): Promise<Answer> {
  const match = matchRoute(serviceRoutes, request.method, request.path);
  if (match === null) throw new ServiceError(404, 'NOT_FOUND', `no route ${request.method} ${request.path}`);
  if (match === 'method') throw new ServiceError(405, 'METHOD_NOT_ALLOWED', `${request.method} is not allowed here`);
  request.params = match.params;
  // Routes without a bearer token never read the user.
  const user = match.route.auth ? authenticate(state.model, request) : (undefined as never);
  checkReviewHeader(match.route, request);
  return match.route.handle({ model: state.model, request, user, origin });
}

function faultAnswer(fault: Fault): Answer {
  if (fault.rawBody !== undefined) {
    return { status: fault.status as number, headers: fault.headers, body: fault.rawBody };
  }
  const answer = json(fault.status as number, fault.body ?? { message: `injected fault ${fault.status}` });
  return { ...answer, headers: { ...answer.headers, ...fault.headers } };
}

// Waits `ms`, or resolves false at once when the client goes away meanwhile.
function wait(ms: number, response: ServerResponse): Promise<boolean> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(true), ms);
    response.on('close', () => {
      clearTimeout(timer);
      resolve(false);
    });
  });
}

async function handle(
  state: StandinState,
  options: Required<Pick<StandinOptions, 'appOrigins'>>,
  origin: string,
  incoming: IncomingMessage,
  response: ServerResponse,
): Promise<void> {
  const url = new URL(incoming.url ?? '/', 'http://standin');
  const method = (incoming.method ?? 'GET').toUpperCase();
  const cors = corsHeaders(incoming.headers.origin, options.appOrigins) ?? {};
  const request: StandinRequest = {
    method,
    path: url.pathname,
    query: url.searchParams,
    headers: incoming.headers,
    body: Buffer.alloc(0),
    json: undefined,
    params: {},
  };
  const isControl = request.path.startsWith('/__control/');
  try {
    const large = isControl || (method === 'PUT' && request.path.startsWith('/v1/blobs/'));
    const limit = large ? kBlobLimit : kJsonLimit;
    request.body = await readBody(incoming, limit);
  } catch (error) {
    if (!isControl) logRequest(state, request);
    writeAnswer(response, error instanceof ServiceError ? errorAnswer(error) : json(400, { message: 'bad body' }), cors);
    return;
  }
  let answer: Answer;
  try {
    parseJsonBody(request);
  } catch (error) {
    if (!isControl) logRequest(state, request);
    writeAnswer(response, errorAnswer(error as ServiceError), cors);
    return;
  }
  if (isControl) {
    try {
      answer = handleControl(state, request);
    } catch (error) {
      answer = error instanceof ServiceError ? errorAnswer(error) : json(500, { message: String(error) });
    }
    writeAnswer(response, answer, {});
    return;
  }
  logRequest(state, request);
  const preflight = method === 'OPTIONS' && incoming.headers['access-control-request-method'] !== undefined;
  const target = { method, path: request.path, authorization: incoming.headers.authorization, body: request.body };
  const fault = preflight && !cors['access-control-allow-origin'] ? null : takeFault(state.faults, target);
  if (fault?.delayMs !== undefined && !(await wait(fault.delayMs, response))) return;
  if (fault?.drop === true) {
    incoming.socket.destroy();
    return;
  }
  if (preflight && fault?.status === undefined) {
    if (cors['access-control-allow-origin'] === undefined) {
      writeAnswer(response, { status: 403 }, {});
    } else {
      writeAnswer(response, { status: 204 }, {
        ...cors,
        'access-control-allow-methods': kAllowedMethods,
        'access-control-allow-headers': kAllowedHeaders,
        'access-control-max-age': '600',
      });
    }
    return;
  }
  try {
    answer = fault?.status !== undefined ? faultAnswer(fault) : await route(state, request, origin);
  } catch (error) {
    if (error instanceof ServiceError) answer = errorAnswer(error);
    else if (error instanceof URIError) answer = json(400, { code: 'INVALID_REQUEST', message: 'malformed path' });
    else answer = json(500, { code: 'INTERNAL', message: String(error) });
  }
  writeAnswer(response, answer, cors);
}

export async function startStandin(options: StandinOptions = {}): Promise<Standin> {
  const state: StandinState = { model: emptyModel(), faults: [], log: [] };
  resetState(state);
  const settings = { appOrigins: options.appOrigins ?? ['app://localhost'] };
  const scheme = options.tls === undefined ? 'http' : 'https';
  let origin = '';
  const listener = (incoming: IncomingMessage, response: ServerResponse) => {
    handle(state, settings, origin, incoming, response).catch(() => {
      if (!response.headersSent) writeAnswer(response, json(500, { message: 'internal error' }), {});
    });
  };
  const server: Server =
    options.tls === undefined ? createHttpServer(listener) : createHttpsServer({ ...options.tls }, listener);
  const sockets = new Set<Socket>();
  server.on('connection', (socket: Socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, options.host ?? '127.0.0.1', () => resolve());
  });
  const address = server.address() as AddressInfo;
  const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  origin = `${scheme}://${host}:${address.port}`;
  return {
    url: origin,
    state,
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
