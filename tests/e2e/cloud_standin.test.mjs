// In automation mode the program admits the cloud stand-in: the page learns its address, may
// connect to it (and to no other loopback port), and WebKit trusts its test certificate, so a
// request with the transport's headers reaches it over HTTPS with a CORS preflight.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { startSession, tempHome } from './support/app.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';

describe('cloud stand-in in automation mode', { timeout: 120000 }, () => {
  let home;
  let standin;
  let session;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    session = await startSession(home, standinEnv(standin));
    await session.driver.wait(until.elementLocated(By.css('.layout')), 15000);
  });

  after(async () => {
    await session?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('tells the page the stand-in address and lets it call the API over HTTPS', async () => {
    const { users } = await control(standin, 'POST', 'seed', { users: [{ username: 'e2e' }] });
    const signIn = await control(standin, 'POST', 'sessions', { userId: users[0].id });
    const result = await session.driver.executeAsyncScript(
      `const [token, done] = arguments;
       const base = window.__VELMOR_AUTOMATION__ && window.__VELMOR_AUTOMATION__.apiBase;
       fetch(base + '/v1/workspaces', { headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + token } })
         .then(async (r) => done({ base, status: r.status, body: await r.json() }), (e) => done({ base, error: String(e) }));`,
      signIn.accessToken,
    );
    assert.equal(result.base, standin.url);
    assert.equal(result.error, undefined);
    assert.equal(result.status, 200);
    assert.deepEqual(result.body.map((space) => [space.workspaceType, space.role]), [['personal', 'owner']]);
    const log = await control(standin, 'GET', 'requests');
    const preflight = log.find((entry) => entry.method === 'OPTIONS' && entry.path === '/v1/workspaces');
    assert.ok(preflight, JSON.stringify(log.map((e) => [e.method, e.path])));
    assert.equal(preflight.headers.origin, 'app://localhost');
    const call = log.find((entry) => entry.method === 'GET' && entry.path === '/v1/workspaces');
    assert.equal(call.headers.authorization, `Bearer ${signIn.accessToken}`);
  });

  it('still blocks other loopback origins', async () => {
    const other = standin.url.replace(/:(\d+)$/, (_, port) => `:${Number(port) === 65535 ? 65534 : Number(port) + 1}`);
    const result = await session.driver.executeAsyncScript(
      `const [url, done] = arguments;
       const violations = [];
       document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective || e.violatedDirective));
       fetch(url + '/v1/system/phase').then(() => 'fetched', (e) => e.name).then((outcome) => setTimeout(() => done({ outcome, violations }), 200));`,
      other,
    );
    assert.equal(result.outcome, 'TypeError');
    assert.ok(result.violations.includes('connect-src'), JSON.stringify(result.violations));
  });
});
