// Test access to the shared cloud stand-in. Test files run in parallel against one stand-in, so
// none resets it: each seeds its own users and spaces and tells its requests apart by their
// tokens and ids.
import { inject } from 'vitest';

import { StandinControl } from '../../../tests/cloud-standin/src/controlClient';
import type { AuthSessionAnswer, LoggedRequest } from '../../../tests/cloud-standin/src/controlClient';

export type { AuthSessionAnswer, LoggedRequest };

export function standinUrl(): string {
  return inject('cloudStandinUrl');
}

export function standinControl(): StandinControl {
  return new StandinControl(standinUrl());
}

export interface SignedInUser {
  id: string;
  personalWorkspaceId: string;
  session: AuthSessionAnswer;
}

// A new user of the stand-in with a session of its own.
export async function newSignedInUser(username = 'tester', accessTtlSeconds?: number): Promise<SignedInUser> {
  const control = standinControl();
  const { users } = await control.seed({ users: [{ username }] });
  const user = users[0] as { id: string; personalWorkspaceId: string };
  return { ...user, session: await control.session(user.id, accessTtlSeconds) };
}

// The requests that carried this bearer token.
export async function requestsWithToken(accessToken: string): Promise<LoggedRequest[]> {
  const log = await standinControl().requests();
  return log.filter((entry) => entry.headers.authorization === `Bearer ${accessToken}`);
}

// The requests that carried this bearer token to this path (any method when none is given).
export async function requestsTo(accessToken: string, path: string, method?: string): Promise<LoggedRequest[]> {
  return (await requestsWithToken(accessToken)).filter(
    (entry) => entry.path === path && (method === undefined || entry.method === method),
  );
}

// Waits until the stand-in's log holds what `check` looks for; for background requests that
// nothing awaits. Turns of the event loop stay real under fake timers.
export async function eventually<T>(check: () => Promise<T | undefined | false>, turns = 4000): Promise<T> {
  for (let turn = 0; turn < turns; turn += 1) {
    const found = await check();
    if (found !== undefined && found !== false) return found;
    await new Promise((resolve) => setImmediate(resolve));
  }
  throw new Error('the stand-in never saw the expected requests');
}
