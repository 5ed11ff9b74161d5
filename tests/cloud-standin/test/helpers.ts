// Shared set-up of the stand-in's own tests: a fresh server per suite and a small API caller.
import { createHash } from 'node:crypto';

import { StandinControl } from '../src/controlClient.ts';
import { startStandin } from '../src/server.ts';
import type { Standin } from '../src/server.ts';

export interface Call {
  status: number;
  headers: Headers;
  body: unknown;
  bytes: Buffer;
}

export async function api(
  standin: Standin,
  method: string,
  path: string,
  options: { token?: string; body?: unknown; raw?: Buffer; headers?: Record<string, string> } = {},
): Promise<Call> {
  const headers: Record<string, string> = { ...options.headers };
  if (options.token !== undefined) headers.authorization = `Bearer ${options.token}`;
  let body: Uint8Array | string | undefined;
  if (options.raw !== undefined) {
    headers['content-type'] ??= 'application/octet-stream';
    body = new Uint8Array(options.raw);
  } else if (options.body !== undefined) {
    headers['content-type'] ??= 'application/json';
    body = JSON.stringify(options.body);
  }
  const response = await fetch(`${standin.url}${path}`, { method, headers, body });
  const bytes = Buffer.from(await response.arrayBuffer());
  const type = response.headers.get('content-type') ?? '';
  const parsed = type.includes('json') && bytes.length > 0 ? JSON.parse(bytes.toString('utf8')) : undefined;
  return { status: response.status, headers: response.headers, body: parsed, bytes };
}

export const sha256 = (content: Buffer | string): string => createHash('sha256').update(content).digest('hex');

export interface World {
  standin: Standin;
  control: StandinControl;
  owner: { id: string; token: string; personal: string };
  viewer: { id: string; token: string };
  team: string;
}

// An owner with a team in which a second user is a viewer.
export async function world(): Promise<World> {
  const standin = await startStandin();
  const control = new StandinControl(standin.url);
  const seeded = await control.seed({ users: [{ username: 'ada' }, { username: 'bob' }] });
  const [ada, bob] = seeded.users as [{ id: string; personalWorkspaceId: string }, { id: string }];
  const { workspaces } = await control.seed({
    workspaces: [{ workspaceType: 'team', name: 'Team', members: [{ userId: ada.id, role: 'owner' }, { userId: bob.id, role: 'viewer' }] }],
  });
  return {
    standin,
    control,
    owner: { id: ada.id, token: (await control.session(ada.id)).accessToken, personal: ada.personalWorkspaceId },
    viewer: { id: bob.id, token: (await control.session(bob.id)).accessToken },
    team: (workspaces[0] as { id: string }).id,
  };
}
