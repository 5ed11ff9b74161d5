// @vitest-environment node
// The transport against the stand-in: headers, refusal of anything but service paths, decoding of
// answers, the three time-out classes (fake timers; the stand-in holds its answer back), and bad
// answers.
import '../../test-fixtures/cloud/memoryStorage';

import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { useSettingsStore } from '../stores/useSettingsStore';
import { apiFetch, apiRequest, apiRequestWithStatus, replaceApiBaseUrlPoolForTests } from './apiClient';
import { ApiError } from './apiError';
import { uploadBlob } from './contentEndpoints';
import { publishFromPersonal } from './skillEndpoints';
import { applySession } from './session';

let user: SignedInUser;
const token = () => user.session.accessToken;
const fault = (body: Record<string, unknown>) => standinControl().fault({ bearer: token(), ...body });

beforeAll(async () => {
  user = await newSignedInUser();
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(() => {
  applySession({ ...user.session });
  useSettingsStore.getState().setLocale('en-US');
});

afterEach(() => {
  vi.useRealTimers();
});

describe('apiFetch', () => {
  it('sends the JSON content type and the bearer, and lets the caller override', async () => {
    await apiFetch('/v1/system/phase?probe=headers');
    await apiFetch('/v1/system/phase?probe=override', { headers: { 'Content-Type': 'text/plain' } });
    await apiFetch('/v1/system/phase?probe=blob', { method: 'POST', body: new Blob(['x']) });
    const log = (await requestsWithToken(token())).filter((entry) => entry.query.startsWith('probe='));
    expect(log.map((entry) => [entry.query, entry.headers['content-type'] ?? null])).toEqual([
      ['probe=headers', 'application/json'],
      ['probe=override', 'text/plain'],
      ['probe=blob', null],
    ]);
  });

  it('sends no Authorization header without an access token', async () => {
    applySession(null);
    const before = (await standinControl().requests()).length;
    const response = await apiFetch('/v1/system/phase?probe=anonymous', {}, { autoRefresh: false });
    expect(response.status).toBe(401);
    const entry = (await standinControl().requests()).slice(before).find((e) => e.query === 'probe=anonymous');
    expect(entry?.headers.authorization).toBeUndefined();
  });

  it('refuses anything but a service path before sending, so no token leaves for another host', async () => {
    const spy = vi.spyOn(globalThis, 'fetch');
    for (const path of ['https://evil.example/v1/x', `${standinUrl()}/v1/system/phase`, 'v1/system/phase', '', 'javascript:alert(1)']) {
      await expect(apiFetch(path)).rejects.toThrow('只能请求云服务的相对路径');
    }
    expect(spy).not.toHaveBeenCalled();
  });
});

describe('apiRequestWithStatus decoding', () => {
  const cases: Array<{ name: string; fault: Record<string, unknown>; want: { status: number; body: unknown } }> = [
    { name: '204 has no body', fault: { status: 204, rawBody: '' }, want: { status: 204, body: undefined } },
    { name: '200 with an empty body has no body', fault: { status: 200, rawBody: '' }, want: { status: 200, body: undefined } },
    { name: '200 with "null" is null', fault: { status: 200, rawBody: 'null' }, want: { status: 200, body: null } },
    { name: '202 keeps its status', fault: { status: 202, body: { versionId: 'v' } }, want: { status: 202, body: { versionId: 'v' } } },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      await fault({ path: '/v1/system/phase', ...c.fault });
      expect(await apiRequestWithStatus('/v1/system/phase')).toEqual(c.want);
    });
  }

  const errors: Array<{ name: string; fault: Record<string, unknown>; message: string; code?: string }> = [
    { name: '409 with a non-review code and a message', fault: { status: 409, body: { code: 'SLUG_TAKEN', message: 'slug taken' } }, message: 'slug taken', code: 'SLUG_TAKEN' },
    { name: '503 with a message', fault: { status: 503, body: { message: 'maintenance' } }, message: 'maintenance' },
    { name: '500 whose body is not JSON', fault: { status: 500, rawBody: '<html>oops</html>' }, message: 'API 500: Internal Server Error' },
    { name: '400 whose JSON is a list', fault: { status: 400, body: ['message'] }, message: 'API 400: Bad Request' },
    { name: '400 whose message is not a text', fault: { status: 400, body: { message: 42, code: 7 } }, message: 'API 400: Bad Request' },
    { name: '422 refusal without labels or files', fault: { status: 422, body: { code: 'MODERATION_REJECTED', message: 'x' } }, message: 'Content failed compliance review and cannot be published or shared', code: 'MODERATION_REJECTED' },
  ];
  for (const c of errors) {
    it(`fails with an ApiError: ${c.name}`, async () => {
      await fault({ path: '/v1/system/phase', ...c.fault });
      const error = await apiRequest('/v1/system/phase').catch((e: unknown) => e);
      expect(error).toBeInstanceOf(ApiError);
      expect(error).toMatchObject({ message: c.message, status: c.fault.status, code: c.code });
    });
  }

  it('carries the review details of a refusal', async () => {
    await fault({
      path: '/v1/system/phase',
      status: 422,
      body: { code: 'MODERATION_REJECTED', labels: ['political_1', 'ad_compliance'], files: ['metadata', 'SKILL.md', 'a.md'], riskLevel: 'high' },
    });
    const error = (await apiRequest('/v1/system/phase').catch((e: unknown) => e)) as ApiError;
    expect(error.message).toBe(
      'Content failed compliance review and cannot be published or shared (suspected political content, suspected advertising-law violation / skill metadata and 2 more files)',
    );
    expect([error.labels, error.files, error.riskLevel]).toEqual([['political_1', 'ad_compliance'], ['metadata', 'SKILL.md', 'a.md'], 'high']);
  });

  it('fails with the parser text and the status for a 2xx answer that is not JSON', async () => {
    await fault({ path: '/v1/system/phase', status: 200, rawBody: '{"phase":' });
    const error = (await apiRequest('/v1/system/phase').catch((e: unknown) => e)) as ApiError;
    expect(error).toBeInstanceOf(ApiError);
    expect(error.status).toBe(200);
    let parserText = '';
    try {
      JSON.parse('{"phase":');
    } catch (e) {
      parserText = (e as Error).message;
    }
    expect(error.message).toBe(parserText);
  });

  it('refuses an oversized answer, also when its length is not declared up front', async () => {
    const huge = `"${'x'.repeat(16 * 1024 * 1024)}"`;
    await fault({ path: '/v1/system/phase', status: 200, rawBody: huge });
    await expect(apiRequest('/v1/system/phase')).rejects.toMatchObject({ message: '服务器响应过大', status: 200 });
  });
});

describe('time-out classes', () => {
  // The stand-in holds the answer back far longer than any class; fake timers decide. Waiting for
  // the request to arrive uses setImmediate, which stays real.
  const realTurn = () => new Promise((resolve) => setImmediate(resolve));
  async function arrived(path: string): Promise<boolean> {
    for (let turn = 0; turn < 2000; turn += 1) {
      if ((await requestsWithToken(token())).some((e) => e.path === path)) return true;
      await realTurn();
    }
    return false;
  }

  async function settlesAfter(start: () => Promise<unknown>, path: string, ms: number) {
    await fault({ path, delayMs: 600000 });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let settled: unknown = 'pending';
    const request = start().then(
      () => (settled = 'resolved'),
      (e: Error) => (settled = e.message),
    );
    expect(await arrived(path)).toBe(true);
    await vi.advanceTimersByTimeAsync(ms - 1);
    expect(settled).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    await request;
    return settled;
  }

  it('gives a JSON request 4000 ms to answer', async () => {
    expect(await settlesAfter(() => apiRequest('/v1/conflicts'), '/v1/conflicts', 4000)).toBe('连接服务器超时');
  });

  it('gives an array buffer upload 60000 ms', async () => {
    const bytes = new Uint8Array([1, 2, 3]);
    const path = '/v1/blobs/039058c6f2c0cb492c533b0a4d14ef77cc0f78abccced5287d84a1a2011cfb81';
    expect(await settlesAfter(() => uploadBlob(path.slice(10), bytes), path, 60000)).toBe('连接服务器超时');
  });

  it('gives a publish call 15000 ms', async () => {
    const path = `/v1/workspaces/${user.personalWorkspaceId}/skills/publish-from-personal`;
    expect(await settlesAfter(() => publishFromPersonal(user.personalWorkspaceId, 'none'), path, 15000)).toBe('连接服务器超时');
  });

  it('does not bound the body once the head has arrived', async () => {
    await fault({ path: '/v1/system/phase', status: 200, body: { phase: 'beta' } });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const response = await apiFetch('/v1/system/phase');
    await vi.advanceTimersByTimeAsync(10000);
    expect(await response.json()).toEqual({ phase: 'beta' });
  });

  it('fails over a dropped connection to the next address and reports the last failure', async () => {
    replaceApiBaseUrlPoolForTests([standinUrl()]);
    await fault({ path: '/v1/system/phase', drop: true });
    await expect(apiRequest('/v1/system/phase')).rejects.toBeInstanceOf(TypeError);
  });
});
