// The routes answer in the shapes and with the statuses the web client relies on.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { contentHashOf } from '../src/model.ts';
import { serviceRoutes } from '../src/routes/index.ts';
import { api, sha256, world } from './helpers.ts';
import type { World } from './helpers.ts';

describe('route table', () => {
  it('has the 48 routes of the client catalogue, each once', () => {
    assert.equal(serviceRoutes.length, 48);
    const keys = serviceRoutes.map((route) => `${route.method} ${route.pattern}`);
    assert.equal(new Set(keys).size, 48);
    assert.ok(serviceRoutes.every((route) => route.pattern.startsWith('/v1/')));
  });
});

describe('sign-in and tokens', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  it('signs in with a development code and creates the account with a personal space', async () => {
    const sent = await api(w.standin, 'POST', '/v1/auth/verification-code', { body: { channel: 'email', target: 'new@example.com' } });
    assert.equal(sent.status, 200);
    const { developmentCode, retryAfterSeconds } = sent.body as { developmentCode: string; retryAfterSeconds: number };
    assert.match(developmentCode, /^\d{6}$/);
    assert.ok(retryAfterSeconds > 0);
    const wrong = await api(w.standin, 'POST', '/v1/auth/verification-session', {
      body: { channel: 'email', target: 'new@example.com', code: developmentCode === '000000' ? '111111' : '000000' },
    });
    assert.equal(wrong.status, 400);
    const session = await api(w.standin, 'POST', '/v1/auth/verification-session', {
      body: { channel: 'email', target: 'new@example.com', code: developmentCode },
    });
    assert.equal(session.status, 200);
    const body = session.body as { accessToken: string; refreshToken: string; expiresAt: string; user: Record<string, unknown> };
    assert.ok(Date.parse(body.expiresAt) > Date.now());
    assert.deepEqual(Object.keys(body.user).sort(), ['avatarUrl', 'email', 'githubLogin', 'id', 'phone', 'username']);
    assert.equal(body.user.email, 'new@example.com');
    const spaces = await api(w.standin, 'GET', '/v1/workspaces', { token: body.accessToken });
    assert.deepEqual((spaces.body as Array<{ workspaceType: string; role: string }>).map((s) => [s.workspaceType, s.role]), [['personal', 'owner']]);
  });

  it('refuses missing, unknown and expired access tokens with 401', async () => {
    const session = await w.control.session(w.owner.id);
    const cases: Array<[string, string | undefined]> = [['missing', undefined], ['unknown', 'at_nope'], ['expired', session.accessToken]];
    await w.control.expireAccessTokens(session.accessToken);
    for (const [name, token] of cases) {
      const answer = await api(w.standin, 'GET', '/v1/workspaces', { token });
      assert.equal(answer.status, 401, name);
      assert.equal((answer.body as { code: string }).code, 'UNAUTHORIZED', name);
    }
  });

  it('renews with a refresh token once: the used token is spent, the new one works', async () => {
    const session = await w.control.session(w.owner.id);
    const renewed = await api(w.standin, 'POST', '/v1/auth/refresh', { body: { refreshToken: session.refreshToken } });
    assert.equal(renewed.status, 200);
    const next = renewed.body as { accessToken: string; refreshToken: string };
    assert.notEqual(next.refreshToken, session.refreshToken);
    assert.equal((await api(w.standin, 'GET', '/v1/workspaces', { token: next.accessToken })).status, 200);
    const again = await api(w.standin, 'POST', '/v1/auth/refresh', { body: { refreshToken: session.refreshToken } });
    assert.equal(again.status, 401);
    assert.equal((await api(w.standin, 'POST', '/v1/auth/revoke', { body: { refreshToken: next.refreshToken } })).status, 204);
    assert.equal((await api(w.standin, 'POST', '/v1/auth/refresh', { body: { refreshToken: next.refreshToken } })).status, 401);
  });

  it('completes the GitHub device flow once the control API authorises it', async () => {
    const start = (await api(w.standin, 'POST', '/v1/auth/github/device')).body as { deviceCode: string; userCode: string; interval: number; expiresIn: number; verificationUri: string };
    assert.ok(start.interval >= 1 && start.expiresIn > start.interval);
    const waiting = await api(w.standin, 'POST', '/v1/auth/github/device/session', { body: { deviceCode: start.deviceCode } });
    assert.equal((waiting.body as { status: string }).status, 'pending');
    await w.control.authorizeGithub(start.userCode, w.owner.id);
    const done = (await api(w.standin, 'POST', '/v1/auth/github/device/session', { body: { deviceCode: start.deviceCode } })).body as {
      status: string;
      session: { user: { id: string } };
    };
    assert.equal(done.status, 'complete');
    assert.equal(done.session.user.id, w.owner.id);
  });

  it('changes the username and refuses an empty one', async () => {
    const ok = await api(w.standin, 'PATCH', '/v1/auth/me/username', { token: w.owner.token, body: { username: '  Ada L ' } });
    assert.equal((ok.body as { username: string }).username, 'Ada L');
    const empty = await api(w.standin, 'PATCH', '/v1/auth/me/username', { token: w.owner.token, body: { username: '   ' } });
    assert.equal(empty.status, 400);
  });
});

describe('spaces and roles', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  it('lists spaces with the caller role and member count', async () => {
    const spaces = (await api(w.standin, 'GET', '/v1/workspaces', { token: w.viewer.token })).body as Array<Record<string, unknown>>;
    const team = spaces.find((s) => s.id === w.team) as Record<string, unknown>;
    assert.deepEqual(
      { role: team.role, memberCount: team.memberCount, avatarUrl: team.avatarUrl, description: team.description },
      { role: 'viewer', memberCount: 2, avatarUrl: null, description: null },
    );
  });

  it('answers 403 with a message when a viewer manages the space or writes skills', async () => {
    const cases: Array<[string, string, unknown]> = [
      ['PATCH', `/v1/workspaces/${w.team}`, { name: 'x' }],
      ['POST', `/v1/workspaces/${w.team}/invite-link`, { role: 'member' }],
      ['POST', `/v1/workspaces/${w.team}/skills`, { name: 'S', slug: 's', tags: [] }],
      ['DELETE', `/v1/workspaces/${w.team}`, undefined],
    ];
    for (const [method, path, body] of cases) {
      const answer = await api(w.standin, method, path, { token: w.viewer.token, body });
      assert.equal(answer.status, 403, `${method} ${path}`);
      assert.ok(((answer.body as { message: string }).message ?? '').length > 0);
    }
  });

  it('hands out, reads and removes an invitation link; a space without one reads as null', async () => {
    const path = `/v1/workspaces/${w.team}/invite-link`;
    assert.equal((await api(w.standin, 'GET', path, { token: w.owner.token })).body, null);
    const created = (await api(w.standin, 'POST', path, { token: w.owner.token, body: { role: 'member' } })).body as Record<string, string>;
    assert.equal(created.role, 'member');
    assert.ok(created.url.length > 0 && Date.parse(created.expiresAt) > Date.now());
    assert.deepEqual((await api(w.standin, 'GET', path, { token: w.owner.token })).body, created);
    assert.equal((await api(w.standin, 'DELETE', path, { token: w.owner.token })).status, 204);
  });

  it('seeds a link that ran out as it is, and a made-up address when none is given', async () => {
    const { workspaces } = await w.control.seed({
      workspaces: [
        { workspaceType: 'creator', name: 'Old', members: [{ userId: w.owner.id, role: 'owner' }], inviteLink: { role: 'viewer', expiresAt: '2020-01-01T00:00:00.000Z' } },
      ],
    });
    const id = (workspaces[0] as { id: string }).id;
    const link = (await api(w.standin, 'GET', `/v1/workspaces/${id}/invite-link`, { token: w.owner.token })).body as Record<string, string>;
    assert.equal(link.role, 'viewer');
    assert.equal(link.expiresAt, '2020-01-01T00:00:00.000Z');
    assert.match(link.url, /^https:\/\/\S+\/invite\/\S+$/);
    await assert.rejects(w.control.seed({ workspaces: [{ workspaceType: 'team', members: [], inviteLink: { role: 'owner', expiresAt: 'x' } }] }));
  });

  it('lets an admin manage members and viewers only, and only the owner make admins', async () => {
    const seeded = await w.control.seed({ users: [{ username: 'ann' }, { username: 'abe' }, { username: 'max' }] });
    const [ann, abe, max] = seeded.users as Array<{ id: string }>;
    const { workspaces } = await w.control.seed({
      workspaces: [{
        workspaceType: 'team',
        members: [{ userId: w.owner.id, role: 'owner' }, { userId: ann!.id, role: 'admin' }, { userId: abe!.id, role: 'admin' }, { userId: max!.id, role: 'member' }],
      }],
    });
    const space = (workspaces[0] as { id: string }).id;
    const token = (await w.control.session(ann!.id)).accessToken;
    const member = (id: string) => `/v1/workspaces/${space}/members/${id}`;
    const cases: Array<[string, string, unknown, number]> = [
      ['PATCH', member(abe!.id), { role: 'member' }, 403],
      ['DELETE', member(abe!.id), undefined, 403],
      ['PATCH', member(max!.id), { role: 'admin' }, 403],
      ['PATCH', member(max!.id), { role: 'viewer' }, 204],
      ['DELETE', member(max!.id), undefined, 204],
    ];
    for (const [method, path, body, status] of cases) {
      const answer = await api(w.standin, method, path, { token, body });
      assert.equal(answer.status, status, `${method} ${path} ${JSON.stringify(body)}`);
    }
    const owner = await api(w.standin, 'PATCH', member(abe!.id), { token: w.owner.token, body: { role: 'viewer' } });
    assert.equal(owner.status, 204);
  });

  it('changes roles, transfers ownership and lets the former owner leave', async () => {
    const member = `/v1/workspaces/${w.team}/members/${w.viewer.id}`;
    assert.equal((await api(w.standin, 'PATCH', member, { token: w.owner.token, body: { role: 'admin' } })).status, 204);
    const transfer = await api(w.standin, 'POST', `/v1/workspaces/${w.team}/transfer-ownership`, { token: w.owner.token, body: { userId: w.viewer.id } });
    assert.equal(transfer.status, 204);
    const members = (await api(w.standin, 'GET', `/v1/workspaces/${w.team}/members`, { token: w.owner.token })).body as Array<{ userId: string; role: string }>;
    assert.deepEqual(Object.fromEntries(members.map((m) => [m.userId, m.role])), { [w.owner.id]: 'admin', [w.viewer.id]: 'owner' });
    assert.equal((await api(w.standin, 'POST', `/v1/workspaces/${w.team}/leave`, { token: w.owner.token })).status, 204);
    assert.equal((await api(w.standin, 'GET', `/v1/workspaces/${w.team}/members`, { token: w.owner.token })).status, 404);
  });
});

describe('skills, versions and review', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  const files = [{ path: 'SKILL.md', content: '# Hello\n' }];
  const reviewHeader = { 'x-velmor-review': '1' };
  async function uploadedManifest() {
    const content = Buffer.from(files[0]?.content as string);
    const blobHash = sha256(content);
    assert.equal((await api(w.standin, 'PUT', `/v1/blobs/${blobHash}`, { token: w.owner.token, raw: content })).status, 204);
    const entries = [{ path: 'SKILL.md', blobHash, size: content.length, mime: 'text/markdown', executable: false }];
    const contentHash = contentHashOf(entries);
    return { rootPath: 'hello', contentHash, totalSize: content.length, files: entries };
  }

  it('creates a skill, refuses the same slug with 409, and answers with the copied keys', async () => {
    const path = `/v1/workspaces/${w.owner.personal}/skills`;
    const first = await api(w.standin, 'POST', path, { token: w.owner.token, body: { name: 'Hello', slug: 'hello', description: null, tags: ['x'], visibility: 'private' } });
    assert.equal(first.status, 201);
    const skill = first.body as Record<string, unknown>;
    for (const key of ['id', 'workspaceId', 'createdByUserId', 'name', 'slug', 'description', 'visibility', 'latestVersionId', 'lifecycleStatus', 'deprecationReason', 'replacementSkillId', 'icon', 'tags', 'updatedAt']) {
      assert.ok(key in skill, key);
    }
    const taken = await api(w.standin, 'POST', path, { token: w.owner.token, body: { name: 'Other', slug: 'hello', tags: [], visibility: 'private' } });
    assert.equal(taken.status, 409);
    assert.equal((taken.body as { code: string }).code, 'SLUG_TAKEN');
  });

  it('refuses a new skill that is not created private', async () => {
    const path = `/v1/workspaces/${w.owner.personal}/skills`;
    for (const visibility of [undefined, 'public', 'PRIVATE', null]) {
      const answer = await api(w.standin, 'POST', path, { token: w.owner.token, body: { name: 'Open', slug: `open-${String(visibility)}`, tags: [], visibility } });
      assert.equal(answer.status, 400, String(visibility));
      assert.match((answer.body as { message: string }).message, /private/);
    }
    const listed = (await api(w.standin, 'GET', path, { token: w.owner.token })).body as Array<{ slug: string }>;
    assert.ok(!listed.some((skill) => skill.slug.startsWith('open-')));
  });

  it('creates a version only when every blob is there and the content hash matches', async () => {
    const skills = (await api(w.standin, 'GET', `/v1/workspaces/${w.owner.personal}/skills`, { token: w.owner.token })).body as Array<{ id: string }>;
    const path = `/v1/workspaces/${w.owner.personal}/skills/${skills[0]?.id}/versions`;
    const manifest = await uploadedManifest();
    const bad = await api(w.standin, 'POST', path, { token: w.owner.token, body: { baseVersionId: null, contentHash: '0'.repeat(64), manifest: { ...manifest, contentHash: '0'.repeat(64) }, deviceId: 'd', versionNo: '1.0.0', releaseNotes: null } });
    assert.equal(bad.status, 400);
    const created = await api(w.standin, 'POST', path, { token: w.owner.token, body: { baseVersionId: null, contentHash: manifest.contentHash, manifest, deviceId: 'd', versionNo: '1.0.0', releaseNotes: null } });
    assert.equal(created.status, 201);
    assert.equal((created.body as { moderationStatus: string }).moderationStatus, 'approved');
    const index = (await api(w.standin, 'GET', `/v1/workspaces/${w.owner.personal}/skills/sync-index`, { token: w.owner.token })).body as Array<Record<string, unknown>>;
    assert.equal(index[0]?.latestContentHash, manifest.contentHash);
    assert.equal(index[0]?.hasExecutable, false);
  });

  it('refuses with 422 MODERATION_REJECTED carrying labels and files when a refusal is queued', async () => {
    await w.control.reviewOutcome({ route: 'publishFromLocal', decision: 'reject', labels: ['political_x'], files: ['metadata', 'SKILL.md'], riskLevel: 'high' });
    const manifest = await uploadedManifest();
    const answer = await api(w.standin, 'POST', `/v1/workspaces/${w.team}/skills/publish-from-local`, {
      token: w.owner.token,
      headers: { 'x-velmor-review': '1' },
      body: { name: 'Hello', slug: 'hello', tags: [], sourceLocalPath: '/x', baseVersionId: null, contentHash: manifest.contentHash, manifest, deviceId: 'd' },
    });
    assert.equal(answer.status, 422);
    assert.deepEqual(answer.body, { code: 'MODERATION_REJECTED', message: 'content failed review', labels: ['political_x'], files: ['metadata', 'SKILL.md'], riskLevel: 'high' });
  });

  it('keeps an outcome meant for one space away from the requests of another', async () => {
    await w.control.reviewOutcome({ route: 'publishFromLocal', workspaceId: w.team, decision: 'reject', labels: ['customized'] });
    const manifest = await uploadedManifest();
    const body = { name: 'Kept', slug: 'kept', tags: [], sourceLocalPath: '/x', baseVersionId: null, contentHash: manifest.contentHash, manifest, deviceId: 'd' };
    const elsewhere = await api(w.standin, 'POST', `/v1/workspaces/${w.owner.personal}/skills/publish-from-local`, { token: w.owner.token, headers: reviewHeader, body });
    assert.equal(elsewhere.status, 200);
    const here = await api(w.standin, 'POST', `/v1/workspaces/${w.team}/skills/publish-from-local`, { token: w.owner.token, headers: reviewHeader, body });
    assert.equal(here.status, 422);
    assert.deepEqual((here.body as { labels: string[] }).labels, ['customized']);
  });

  it('answers a publication under review with 202, then the review settles after the queued polls', async () => {
    await w.control.reviewOutcome({ decision: 'pending', polls: 1, retryAfterSeconds: 4 });
    const manifest = await uploadedManifest();
    const answer = await api(w.standin, 'POST', `/v1/workspaces/${w.team}/skills/publish-from-local`, {
      token: w.owner.token,
      headers: reviewHeader,
      body: { name: 'Hello', slug: 'hello', tags: [], sourceLocalPath: '/x', baseVersionId: null, contentHash: manifest.contentHash, manifest, deviceId: 'd' },
    });
    assert.equal(answer.status, 202);
    const { skillId, versionId, retryAfterSeconds } = answer.body as { skillId: string; versionId: string; retryAfterSeconds: number };
    assert.equal(retryAfterSeconds, 4);
    const review = `/v1/workspaces/${w.team}/skills/${skillId}/versions/${versionId}/review`;
    assert.equal(((await api(w.standin, 'GET', review, { token: w.owner.token })).body as { status: string }).status, 'pending');
    assert.equal(((await api(w.standin, 'GET', review, { token: w.owner.token })).body as { status: string }).status, 'approved');
    const catalog = (await api(w.standin, 'GET', `/v1/workspaces/${w.team}/skill-catalog`, { token: w.owner.token })).body as Array<{ skill: { id: string }; latestVersion: { id: string } | null; installations: unknown[] }>;
    assert.deepEqual(catalog.map((entry) => [entry.skill.id, entry.latestVersion?.id, entry.installations]), [[skillId, versionId, []]]);
  });

  it('takes the review header on the two publish calls only, and only with the value 1', async () => {
    const skills = (await api(w.standin, 'GET', `/v1/workspaces/${w.owner.personal}/skills`, { token: w.owner.token })).body as Array<{ id: string }>;
    const manifest = await uploadedManifest();
    const local = { name: 'Flag', slug: 'flag', tags: [], sourceLocalPath: '/x', baseVersionId: null, contentHash: manifest.contentHash, manifest, deviceId: 'd' };
    const publishLocal = `/v1/workspaces/${w.team}/skills/publish-from-local`;
    const publishPersonal = `/v1/workspaces/${w.team}/skills/publish-from-personal`;
    const cases: Array<[string, string, string, unknown, Record<string, string>, number, string | null]> = [
      ['publish from local without the header', 'POST', publishLocal, local, {}, 400, 'REVIEW_HEADER_REQUIRED'],
      ['publish from local with another value', 'POST', publishLocal, local, { 'x-velmor-review': 'true' }, 400, 'REVIEW_HEADER_REQUIRED'],
      ['publish from personal without the header', 'POST', publishPersonal, { sourceSkillId: skills[0]?.id }, {}, 400, 'REVIEW_HEADER_REQUIRED'],
      ['a listing carrying it', 'GET', `/v1/workspaces/${w.owner.personal}/skills`, undefined, reviewHeader, 400, 'REVIEW_HEADER_UNEXPECTED'],
      ['publish from local with it', 'POST', publishLocal, local, reviewHeader, 200, null],
      ['publish from personal with it', 'POST', publishPersonal, { sourceSkillId: skills[0]?.id }, reviewHeader, 200, null],
    ];
    for (const [name, method, path, body, headers, status, code] of cases) {
      const answer = await api(w.standin, method, path, { token: w.owner.token, body, headers });
      assert.equal(answer.status, status, name);
      if (code !== null) assert.equal((answer.body as { code: string }).code, code, name);
    }
  });
});

describe('blobs, devices and installations', () => {
  let w: World;
  before(async () => (w = await world()));
  after(() => w.standin.close());

  it('stores a blob only under its own SHA-256 and gives the bytes back', async () => {
    const content = Buffer.from([0, 1, 2, 255]);
    const wrong = await api(w.standin, 'PUT', `/v1/blobs/${sha256('other')}`, { token: w.owner.token, raw: content });
    assert.equal(wrong.status, 400);
    assert.equal((wrong.body as { code: string }).code, 'BLOB_HASH_MISMATCH');
    assert.equal((await api(w.standin, 'PUT', `/v1/blobs/${sha256(content)}`, { token: w.owner.token, raw: content })).status, 204);
    const back = await api(w.standin, 'GET', `/v1/blobs/${sha256(content)}`, { token: w.owner.token });
    assert.deepEqual(back.bytes, content);
    assert.equal((await api(w.standin, 'GET', `/v1/blobs/${sha256('missing')}`, { token: w.owner.token })).status, 404);
  });

  it('registers a device (404 for an id it does not accept) and records an installation through ack', async () => {
    const deviceId = '6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f';
    const registration = { deviceId, name: 'box', os: 'linux', clientVersion: '0.6.6' };
    assert.equal((await api(w.standin, 'POST', '/v1/devices/register', { token: w.owner.token, body: { ...registration, deviceId: 'not-a-uuid' } })).status, 404);
    assert.equal((await api(w.standin, 'POST', '/v1/devices/register', { token: w.owner.token, body: registration })).status, 200);
    const tool = { instanceId: 'claude-code', toolType: 'claude-code', version: '1', adapter: 'claude-code', configDir: '/c', skillDirs: ['/c/skills'] };
    assert.equal((await api(w.standin, 'POST', `/v1/devices/${deviceId}/agent-tools`, { token: w.owner.token, body: tool })).status, 204);
    const { skills } = await w.control.seed({ skills: [{ workspaceId: w.team, name: 'S', slug: 's', versions: [{ files: [{ path: 'SKILL.md', content: 'x' }] }] }] });
    const skill = skills[0] as { id: string; versions: Array<{ id: string; contentHash: string }> };
    const base = `/v1/workspaces/${w.team}/skills/${skill.id}/installations`;
    const created = await api(w.standin, 'POST', base, { token: w.owner.token, body: { deviceId, instanceId: 'claude-code', localPath: '/c/skills/s' } });
    assert.equal(created.status, 201);
    const installation = created.body as { id: string; toolType: string; status: string };
    assert.equal(installation.toolType, 'claude-code');
    const version = skill.versions[0] as { id: string; contentHash: string };
    const ack = await api(w.standin, 'POST', `/v1/installations/${installation.id}/ack`, { token: w.owner.token, body: { versionId: version.id, contentHash: version.contentHash } });
    assert.equal(ack.status, 204);
    const catalog = (await api(w.standin, 'GET', `/v1/workspaces/${w.team}/skill-catalog`, { token: w.owner.token })).body as Array<{ installations: Array<{ status: string; installedVersionId: string }> }>;
    assert.deepEqual(catalog[0]?.installations.map((i) => [i.status, i.installedVersionId]), [['installed', version.id]]);
    assert.equal((await api(w.standin, 'POST', `${base}/uninstall`, { token: w.owner.token, body: { deviceId, instanceId: 'claude-code', localPath: '/c/skills/s' } })).status, 204);
  });

  it('lists system assets by type and serves their content; conflicts resolve once', async () => {
    const { systemAssets, conflicts } = await w.control.seed({
      systemAssets: [{ type: 'user_avatar', key: 'a 1', content: 'pic' }],
      conflicts: [{ userId: w.owner.id, skillId: 's' }],
    });
    const list = await api(w.standin, 'GET', '/v1/system-assets?type=user_avatar', { token: w.owner.token });
    assert.deepEqual(list.body, [{ id: systemAssets[0]?.id, key: 'a 1', blobRef: `blob:${sha256('pic')}` }]);
    const content = await api(w.standin, 'GET', `/v1/system-assets/${systemAssets[0]?.id}/content`, { token: w.owner.token });
    assert.equal(content.bytes.toString(), 'pic');
    const resolve = `/v1/conflicts/${conflicts[0]?.id}/resolve`;
    assert.equal((await api(w.standin, 'POST', resolve, { token: w.owner.token, body: { resolution: 'merge' } })).status, 400);
    assert.equal((await api(w.standin, 'POST', resolve, { token: w.owner.token, body: { resolution: 'keep_local' } })).status, 204);
    assert.equal((await api(w.standin, 'POST', resolve, { token: w.owner.token, body: { resolution: 'keep_local' } })).status, 409);
    assert.deepEqual((await api(w.standin, 'GET', '/v1/system/phase', { token: w.owner.token })).body, { phase: 'beta' });
  });
});
