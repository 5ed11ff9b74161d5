// The control API under /__control/: tests reset and seed the model, queue review outcomes and
// faults, sign users in directly, and read the log of the requests the service received.
import { issueSession } from './auth.ts';
import { badRequest, bodyObject, json, noContent, notFound, requiredText } from './http.ts';
import type { Answer, StandinRequest } from './http.ts';
import type { Fault } from './faults.ts';
import { parseFault } from './faults.ts';
import { emptyModel, installationView, skillView, versionView } from './model.ts';
import type { Model, ReviewOutcome } from './model.ts';
import { matchRoute } from './router.ts';
import type { Route } from './router.ts';
import { settleReview } from './routes/review.ts';
import { dropWorkspace } from './routes/workspaceRoutes.ts';
import { seed } from './seed.ts';

export interface LoggedRequest {
  seq: number;
  method: string;
  path: string;
  query: string;
  headers: Record<string, string | string[] | undefined>;
  // The parsed JSON body, or null when the body was empty or not JSON.
  body: unknown;
  bodySize: number;
  bodySha256: string | null;
}

export interface StandinState {
  model: Model;
  faults: Fault[];
  log: LoggedRequest[];
}

export function resetState(state: StandinState): void {
  state.model = emptyModel();
  state.faults.length = 0;
  state.log.length = 0;
}

function reviewOutcome(value: Record<string, unknown>): ReviewOutcome {
  if (value.decision !== 'approve' && value.decision !== 'reject' && value.decision !== 'pending') {
    throw badRequest('decision must be "approve", "reject" or "pending"');
  }
  return value as unknown as ReviewOutcome;
}

type ControlHandler = (state: StandinState, request: StandinRequest) => Answer;

const routes: Array<{ method: string; pattern: string; handle: ControlHandler }> = [
  { method: 'POST', pattern: '/__control/reset', handle: (state) => (resetState(state), noContent()) },
  { method: 'POST', pattern: '/__control/seed', handle: (state, request) => json(200, seed(state.model, bodyObject(request))) },
  {
    method: 'POST',
    pattern: '/__control/sessions',
    handle: (state, request) => {
      const body = bodyObject(request);
      const ttl = typeof body.accessTtlSeconds === 'number' ? body.accessTtlSeconds : undefined;
      return json(200, issueSession(state.model, requiredText(body, 'userId'), ttl));
    },
  },
  {
    method: 'POST',
    pattern: '/__control/access-tokens/expire',
    handle: (state, request) => {
      const only = request.json === undefined ? null : bodyObject(request).accessToken;
      for (const [token, entry] of state.model.accessTokens) {
        if (only === null || only === undefined || only === token) entry.expiresAtMs = Date.now() - 1;
      }
      return noContent();
    },
  },
  {
    method: 'PUT',
    pattern: '/__control/settings',
    handle: (state, request) => {
      const body = bodyObject(request);
      if (typeof body.accessTtlSeconds === 'number') state.model.accessTtlSeconds = body.accessTtlSeconds;
      if (typeof body.phase === 'string') state.model.phase = body.phase;
      if (Array.isArray(body.rejectedDeviceIds)) state.model.rejectedDeviceIds = new Set(body.rejectedDeviceIds as string[]);
      return noContent();
    },
  },
  {
    method: 'POST',
    pattern: '/__control/review-outcomes',
    handle: (state, request) => {
      state.model.reviewOutcomes.push(reviewOutcome(bodyObject(request)));
      return noContent();
    },
  },
  {
    method: 'POST',
    pattern: '/__control/reviews/:versionId',
    handle: (state, request) => {
      const version = state.model.versions.get(request.params.versionId as string);
      const skill = version === undefined ? undefined : state.model.skills.get(version.skillId);
      if (version === undefined || skill === undefined) throw notFound('version not found');
      const body = bodyObject(request);
      if (body.status !== 'approved' && body.status !== 'rejected') throw badRequest('status must be approved or rejected');
      const labels = Array.isArray(body.labels) ? (body.labels as string[]) : [];
      settleReview(version, skill, body.status, labels);
      return noContent();
    },
  },
  {
    method: 'POST',
    pattern: '/__control/github/authorize',
    handle: (state, request) => {
      const body = bodyObject(request);
      const userCode = requiredText(body, 'userCode');
      const device = [...state.model.githubDevices.values()].find((item) => item.userCode === userCode);
      if (device === undefined) throw notFound('no device flow with that code');
      device.authorizedUserId = requiredText(body, 'userId');
      return noContent();
    },
  },
  {
    method: 'POST',
    pattern: '/__control/faults',
    handle: (state, request) => {
      try {
        state.faults.push(parseFault(request.json));
      } catch (error) {
        throw badRequest((error as Error).message);
      }
      return noContent();
    },
  },
  // Someone else removes a space (its owner, on another device): gone for every member at once.
  {
    method: 'DELETE',
    pattern: '/__control/workspaces/:workspaceId',
    handle: (state, request) => {
      if (!dropWorkspace(state.model, request.params.workspaceId as string)) throw notFound('workspace not found');
      return noContent();
    },
  },
  { method: 'DELETE', pattern: '/__control/faults', handle: (state) => ((state.faults.length = 0), noContent()) },
  { method: 'GET', pattern: '/__control/requests', handle: (state) => json(200, state.log) },
  { method: 'DELETE', pattern: '/__control/requests', handle: (state) => ((state.log.length = 0), noContent()) },
  {
    method: 'GET',
    pattern: '/__control/state',
    handle: ({ model }) =>
      json(200, {
        users: [...model.users.values()],
        workspaces: [...model.workspaces.values()].map((w) => ({ ...w, members: Object.fromEntries(w.members) })),
        skills: [...model.skills.values()].map(skillView),
        versions: [...model.versions.values()].map(versionView),
        blobs: [...model.blobs.keys()],
        devices: [...model.devices.values()].map((d) => ({ ...d, agentTools: Object.fromEntries(d.agentTools) })),
        installations: [...model.installations.values()].map((i) => ({ ...installationView(i), errorCode: i.errorCode })),
        conflicts: [...model.conflicts.values()],
        refreshTokenCount: model.refreshTokens.size,
      }),
  },
];

const table: Route[] = routes.map((route, index) => ({
  name: String(index),
  method: route.method,
  pattern: route.pattern,
  auth: false,
  handle: () => ({ status: 500 }),
}));

export function handleControl(state: StandinState, request: StandinRequest): Answer {
  const match = matchRoute(table, request.method, request.path);
  if (match === null || match === 'method') return json(404, { message: 'unknown control route' });
  request.params = match.params;
  return (routes[Number(match.route.name)] as (typeof routes)[number]).handle(state, request);
}
