// @vitest-environment node
// Base addresses and the failover pool, against the stand-in and two kinds of dead address: a
// closed port and a server that hangs up on every connection.
import { createServer } from 'node:net';
import type { AddressInfo, Server } from 'node:net';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { newSignedInUser, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import { ApiBaseUrlPool, parseApiBaseUrls } from './apiBaseUrls';

describe('parseApiBaseUrls', () => {
  const cases: Array<{ name: string; values: Array<string | undefined>; want: string[] }> = [
    {
      name: 'trims, drops trailing slashes and later duplicates, keeps first places',
      values: [' https://a.example/ ,https://b.example//, https://a.example ,, ', undefined],
      want: ['https://a.example', 'https://b.example'],
    },
    { name: 'primary then additional value', values: ['https://a.example', 'https://c.example, https://a.example/'], want: ['https://a.example', 'https://c.example'] },
    { name: 'nothing present', values: [undefined, ''], want: [] },
    { name: 'only blanks and commas', values: [' , ,', ' /'], want: [] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(parseApiBaseUrls(...c.values)).toEqual(c.want);
    });
  }

  it('refuses an empty list with its text', () => {
    expect(() => new ApiBaseUrlPool([])).toThrow('至少需要配置一个 API 地址');
  });
});

function listen(server: Server): Promise<string> {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${(server.address() as AddressInfo).port}`)));
}

describe('ApiBaseUrlPool', () => {
  let hangUps = 0;
  const hangingUp = createServer((socket) => {
    hangUps += 1;
    socket.destroy();
  });
  let hangUpUrl = '';
  let closedUrl = '';
  let token = '';

  beforeAll(async () => {
    hangUpUrl = await listen(hangingUp);
    const probe = createServer();
    closedUrl = await listen(probe);
    await new Promise((resolve) => probe.close(resolve));
    token = (await newSignedInUser()).session.accessToken;
  });
  afterAll(() => new Promise((resolve) => hangingUp.close(resolve)));

  const get = (pool: ApiBaseUrlPool) =>
    pool.fetch('/v1/system/phase', { headers: { authorization: `Bearer ${token}` } });

  it('fails over when a connection fails and starts with the answering address next time', async () => {
    const pool = new ApiBaseUrlPool([hangUpUrl, standinUrl()]);
    hangUps = 0;
    expect((await get(pool)).status).toBe(200);
    expect(hangUps).toBe(1);
    expect(pool.preferredIndex).toBe(1);
    expect((await get(pool)).status).toBe(200);
    expect(hangUps).toBe(1);
  });

  it('wraps round to earlier addresses when the preferred one fails', async () => {
    const pool = new ApiBaseUrlPool([standinUrl(), closedUrl]);
    pool.preferredIndex = 1;
    expect((await get(pool)).status).toBe(200);
    expect(pool.preferredIndex).toBe(0);
  });

  it('takes an HTTP error answer as final and never tries the next address', async () => {
    await standinControl().fault({ path: '/v1/system/phase', bearer: token, status: 503, body: { message: 'busy' } });
    const pool = new ApiBaseUrlPool([standinUrl(), hangUpUrl]);
    hangUps = 0;
    const response = await get(pool);
    expect(response.status).toBe(503);
    expect(await response.json()).toEqual({ message: 'busy' });
    expect(hangUps).toBe(0);
  });

  it('rejects with the last network failure when no address answers', async () => {
    const pool = new ApiBaseUrlPool([closedUrl, hangUpUrl]);
    await expect(get(pool)).rejects.toBeInstanceOf(TypeError);
    expect(pool.preferredIndex).toBe(0);
  });
});
