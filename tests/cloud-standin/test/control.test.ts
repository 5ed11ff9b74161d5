// The control API: faults, the request log, reset; CORS for the app's page; HTTPS with a
// certificate made at test time; the launcher used by the other test suites.
import assert from 'node:assert/strict';
import { request as httpsRequest } from 'node:https';
import { after, before, describe, it } from 'node:test';

import { launchStandin } from '../launch.mjs';
import { makeTestCertificate } from '../src/certificate.ts';
import { StandinControl } from '../src/controlClient.ts';
import { startStandin } from '../src/server.ts';
import { api, world } from './helpers.ts';
import type { World } from './helpers.ts';

describe('faults and the request log', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  it('answers the queued status and body for the given number of matching requests, then routes normally', async () => {
    await w.control.fault({ method: 'GET', path: '/v1/workspaces', status: 503, body: { message: 'down' }, times: 2 });
    for (let i = 0; i < 2; i += 1) {
      const answer = await api(w.standin, 'GET', '/v1/workspaces', { token: w.owner.token });
      assert.deepEqual([answer.status, answer.body], [503, { message: 'down' }]);
    }
    assert.equal((await api(w.standin, 'GET', '/v1/workspaces', { token: w.owner.token })).status, 200);
  });

  it('matches path prefixes, sends raw bodies and drops connections', async () => {
    await w.control.fault({ path: '/v1/system/*', status: 200, rawBody: '{not json', headers: { 'content-type': 'application/json' } });
    assert.equal((await api(w.standin, 'GET', '/v1/system/phase', { token: w.owner.token }).catch((e: Error) => e)) instanceof SyntaxError, true);
    await w.control.fault({ path: '/v1/system/phase', drop: true });
    await assert.rejects(fetch(`${w.standin.url}/v1/system/phase`), TypeError);
  });

  it('applies a fault with a bearer token or a body fragment only to requests carrying them', async () => {
    await w.control.fault({ path: '/v1/system/phase', bearer: w.viewer.token, status: 418 });
    assert.equal((await api(w.standin, 'GET', '/v1/system/phase', { token: w.owner.token })).status, 200);
    assert.equal((await api(w.standin, 'GET', '/v1/system/phase', { token: w.viewer.token })).status, 418);
    await w.control.fault({ path: '/v1/auth/refresh', bodyIncludes: 'rt_mine', status: 418 });
    assert.equal((await api(w.standin, 'POST', '/v1/auth/refresh', { body: { refreshToken: 'rt_other' } })).status, 401);
    assert.equal((await api(w.standin, 'POST', '/v1/auth/refresh', { body: { refreshToken: 'rt_mine' } })).status, 418);
  });

  it('holds an answer back for the queued delay', async () => {
    await w.control.fault({ path: '/v1/system/phase', delayMs: 150 });
    const started = performance.now();
    const answer = await api(w.standin, 'GET', '/v1/system/phase', { token: w.owner.token });
    assert.equal(answer.status, 200);
    assert.ok(performance.now() - started >= 140);
  });

  it('logs method, path, query, headers and body; control calls are not logged; reset empties everything', async () => {
    await w.control.clearRequests();
    await api(w.standin, 'PATCH', '/v1/auth/me/username?x=1', { token: w.owner.token, body: { username: 'zed' } });
    const [entry, ...rest] = await w.control.requests();
    assert.equal(rest.length, 0);
    assert.deepEqual(
      { method: entry?.method, path: entry?.path, query: entry?.query, body: entry?.body, auth: entry?.headers.authorization },
      { method: 'PATCH', path: '/v1/auth/me/username', query: 'x=1', body: { username: 'zed' }, auth: `Bearer ${w.owner.token}` },
    );
    await w.control.reset();
    assert.deepEqual(await w.control.requests(), []);
    assert.equal((await api(w.standin, 'GET', '/v1/workspaces', { token: w.owner.token })).status, 401);
  });

  it('refuses a malformed JSON body with 400 and a fault without a path', async () => {
    const answer = await fetch(`${w.standin.url}/v1/auth/refresh`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{' });
    assert.equal(answer.status, 400);
    await assert.rejects(w.control.fault({ status: 500 }), /400/);
  });
});

describe('removing a space behind its members\' backs', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  it('drops the space with its skills for every member; an unknown space is 404', async () => {
    await w.control.seed({ skills: [{ workspaceId: w.team, name: 'Gone', slug: 'gone', versions: [{ versionNo: '1', files: [{ path: 'SKILL.md', content: '# Gone\n' }] }] }] });
    await w.control.deleteWorkspace(w.team);
    for (const token of [w.owner.token, w.viewer.token]) {
      const listed = (await api(w.standin, 'GET', '/v1/workspaces', { token })).body as Array<{ id: string }>;
      assert.equal(listed.some((space) => space.id === w.team), false);
    }
    assert.equal((await api(w.standin, 'GET', `/v1/workspaces/${w.team}/skill-catalog`, { token: w.owner.token })).status, 404);
    const state = await w.control.state();
    assert.deepEqual((state.skills as Array<{ workspaceId: string }>).filter((skill) => skill.workspaceId === w.team), []);
    await assert.rejects(w.control.deleteWorkspace(w.team), /404/);
  });
});

describe('CORS', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  it('lets the app origin preflight with the three request headers, and no other origin', async () => {
    const preflight = (origin: string) =>
      fetch(`${w.standin.url}/v1/workspaces`, {
        method: 'OPTIONS',
        headers: { origin, 'access-control-request-method': 'POST', 'access-control-request-headers': 'authorization, content-type' },
      });
    const allowed = await preflight('app://localhost');
    assert.equal(allowed.status, 204);
    assert.equal(allowed.headers.get('access-control-allow-origin'), 'app://localhost');
    assert.equal(allowed.headers.get('access-control-allow-headers'), 'authorization, content-type, x-velmor-review');
    assert.match(allowed.headers.get('access-control-allow-methods') ?? '', /PATCH/);
    const other = await preflight('https://evil.example');
    assert.equal(other.status, 403);
    assert.equal(other.headers.get('access-control-allow-origin'), null);
    const answer = await fetch(`${w.standin.url}/v1/workspaces`, { headers: { origin: 'app://localhost' } });
    assert.equal(answer.status, 401);
    assert.equal(answer.headers.get('access-control-allow-origin'), 'app://localhost');
  });
});

describe('HTTPS and the launcher', () => {
  it('serves HTTPS with a certificate made at test time, trusted by a client that pins it', async () => {
    const certificate = makeTestCertificate();
    const standin = await startStandin({ tls: { cert: certificate.cert, key: certificate.key } });
    try {
      assert.match(standin.url, /^https:\/\/127\.0\.0\.1:\d+$/);
      const status = await new Promise<number>((resolve, reject) => {
        const req = httpsRequest(`${standin.url}/v1/system/phase`, { ca: certificate.cert }, (res) => {
          res.resume();
          resolve(res.statusCode ?? 0);
        });
        req.on('error', reject);
        req.end();
      });
      assert.equal(status, 401);
      await assert.rejects(fetch(`${standin.url}/v1/system/phase`), TypeError);
    } finally {
      await standin.close();
    }
  });

  it('starts as a child process that reports its address and certificate and stops on request', async () => {
    const launched = await launchStandin({ https: true, appOrigins: ['app://test'] });
    try {
      assert.match(launched.url, /^https:\/\/127\.0\.0\.1:\d+$/);
      assert.match(launched.certificate ?? '', /cert\.pem$/);
    } finally {
      await launched.stop();
    }
    const plain = await launchStandin();
    try {
      assert.equal(plain.certificate, null);
      await new StandinControl(plain.url).reset();
    } finally {
      await plain.stop();
    }
  });
});
