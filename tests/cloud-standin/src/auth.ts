// Tokens: opaque random texts. An access token lives `accessTtlSeconds`; a refresh token lives
// until it is used (renewal hands out a new one) or revoked.
import { randomBytes } from 'node:crypto';

import { ServiceError } from './http.ts';
import type { StandinRequest } from './http.ts';
import { newId, userView } from './model.ts';
import type { Model, User, Workspace } from './model.ts';

const token = (prefix: string): string => `${prefix}_${randomBytes(24).toString('base64url')}`;

export function issueSession(model: Model, userId: string, accessTtlSeconds = model.accessTtlSeconds) {
  const user = model.users.get(userId);
  if (user === undefined) throw new ServiceError(404, 'NOT_FOUND', 'user not found');
  const accessToken = token('at');
  const refreshToken = token('rt');
  const expiresAtMs = Date.now() + accessTtlSeconds * 1000;
  model.accessTokens.set(accessToken, { userId, expiresAtMs });
  model.refreshTokens.set(refreshToken, userId);
  return { accessToken, refreshToken, expiresAt: new Date(expiresAtMs).toISOString(), user: userView(user) };
}

export function unauthorized(message = 'authentication required'): ServiceError {
  return new ServiceError(401, 'UNAUTHORIZED', message);
}

// The user named by the request's bearer token; unknown or expired tokens are refused with 401.
export function authenticate(model: Model, request: StandinRequest): User {
  const header = request.headers.authorization;
  const match = typeof header === 'string' ? /^Bearer (\S+)$/.exec(header) : null;
  if (match === null) throw unauthorized();
  const entry = model.accessTokens.get(match[1] as string);
  if (entry === undefined) throw unauthorized('unknown access token');
  if (entry.expiresAtMs <= Date.now()) throw unauthorized('access token expired');
  const user = model.users.get(entry.userId);
  if (user === undefined) throw unauthorized('unknown user');
  return user;
}

// A new user with a personal space of their own.
export function createUser(model: Model, fields: Partial<User>): User {
  const user: User = {
    id: fields.id ?? newId(),
    username: fields.username ?? '',
    email: fields.email ?? null,
    phone: fields.phone ?? null,
    githubLogin: fields.githubLogin ?? null,
    avatarUrl: fields.avatarUrl ?? null,
  };
  model.users.set(user.id, user);
  const now = new Date().toISOString();
  const personal: Workspace = {
    id: newId(),
    workspaceType: 'personal',
    name: 'Personal',
    description: null,
    avatarBlobHash: null,
    updatedAt: now,
    members: new Map([[user.id, { role: 'owner', joinedAt: now }]]),
    inviteLink: null,
  };
  model.workspaces.set(personal.id, personal);
  return user;
}
