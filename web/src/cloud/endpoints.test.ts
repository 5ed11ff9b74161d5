// @vitest-environment node
// The endpoint catalogue against the stand-in: every function's method, path, query and exact
// body as the stand-in logged them, the copying of answers with their defaults, and bad answers.
import '../../test-fixtures/cloud/memoryStorage';

import { createHash } from 'node:crypto';

import { beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { LoggedRequest, SignedInUser } from '../../test-fixtures/cloud/standin';
import type { SkillManifest } from '../host/records/manifestRecords';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import * as auth from './authEndpoints';
import { sha256Hex, uploadBlobBytes, uploadBlobRef } from './blobHelpers';
import * as content from './contentEndpoints';
import * as devices from './deviceEndpoints';
import * as skills from './skillEndpoints';
import { applySession } from './session';
import * as spaces from './workspaceEndpoints';

let user: SignedInUser;
let team = '';
let skillId = '';
const token = () => user.session.accessToken;
const manifest: SkillManifest = { rootPath: 'r', contentHash: 'c'.repeat(64), totalSize: 1, files: [] };

beforeAll(async () => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
  user = await newSignedInUser('cataloguer');
  const { workspaces } = await standinControl().seed({
    workspaces: [{ workspaceType: 'team', name: 'T', members: [{ userId: user.id, role: 'owner' }] }],
  });
  team = (workspaces[0] as { id: string }).id;
  const { skills: seeded } = await standinControl().seed({
    skills: [{ workspaceId: team, name: 'S', slug: 's', createdByUserId: user.id, versions: [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: '# S' }] }] }],
  });
  skillId = (seeded[0] as { id: string }).id;
});

beforeEach(() => {
  applySession({ ...user.session });
});

// The one request the call made, told apart by this test's token: every call here carries it,
// while other test files send requests without a token at the same time.
async function sentBy(call: () => Promise<unknown>): Promise<LoggedRequest> {
  const before = new Set((await standinControl().requests()).map((entry) => entry.seq));
  await call().catch(() => undefined);
  const made = (await standinControl().requests()).filter((entry) => !before.has(entry.seq) && entry.headers.authorization === `Bearer ${token()}`);
  expect(made).toHaveLength(1);
  return made[0] as LoggedRequest;
}

interface Case {
  name: string;
  call: () => Promise<unknown>;
  method: string;
  path: () => string;
  query?: string;
  body: unknown;
}

const cases: Case[] = [
  { name: 'sendVerificationCode', call: () => auth.sendVerificationCode('email', 'a@b.example'), method: 'POST', path: () => '/v1/auth/verification-code', body: { channel: 'email', target: 'a@b.example' } },
  { name: 'createVerificationSession', call: () => auth.createVerificationSession('phone', '+8613800000000', '123456'), method: 'POST', path: () => '/v1/auth/verification-session', body: { channel: 'phone', target: '+8613800000000', code: '123456' } },
  { name: 'startGithubDevice', call: () => auth.startGithubDevice(), method: 'POST', path: () => '/v1/auth/github/device', body: null },
  { name: 'pollGithubDevice', call: () => auth.pollGithubDevice('dc'), method: 'POST', path: () => '/v1/auth/github/device/session', body: { deviceCode: 'dc' } },
  { name: 'updateMyUsername', call: () => auth.updateMyUsername('Ada'), method: 'PATCH', path: () => '/v1/auth/me/username', body: { username: 'Ada' } },
  { name: 'updateMyAvatar', call: () => auth.updateMyAvatar(`blob:${'a'.repeat(64)}`), method: 'PATCH', path: () => '/v1/auth/me/avatar', body: { avatarUrl: `blob:${'a'.repeat(64)}` } },
  { name: 'listWorkspaces', call: () => spaces.listWorkspaces(), method: 'GET', path: () => '/v1/workspaces', body: null },
  { name: 'createWorkspace without options', call: () => spaces.createWorkspace({ name: 'N', workspaceType: 'creator', description: null }), method: 'POST', path: () => '/v1/workspaces', body: { name: 'N', workspaceType: 'creator' } },
  { name: 'createWorkspace with picture', call: () => spaces.createWorkspace({ name: 'N', workspaceType: 'team', description: 'd', avatarBlobHash: 'h' }), method: 'POST', path: () => '/v1/workspaces', body: { name: 'N', workspaceType: 'team', description: 'd', avatarBlobHash: 'h' } },
  { name: 'updateWorkspace without new picture', call: () => spaces.updateWorkspace(team, { name: 'T2', description: null }), method: 'PATCH', path: () => `/v1/workspaces/${team}`, body: { name: 'T2', description: null } },
  { name: 'deleteWorkspace', call: () => spaces.deleteWorkspace('gone'), method: 'DELETE', path: () => '/v1/workspaces/gone', body: null },
  { name: 'listWorkspaceMembers', call: () => spaces.listWorkspaceMembers(team), method: 'GET', path: () => `/v1/workspaces/${team}/members`, body: null },
  { name: 'getInviteLink', call: () => spaces.getInviteLink(team), method: 'GET', path: () => `/v1/workspaces/${team}/invite-link`, body: null },
  { name: 'createInviteLink', call: () => spaces.createInviteLink(team, 'viewer'), method: 'POST', path: () => `/v1/workspaces/${team}/invite-link`, body: { role: 'viewer' } },
  { name: 'deleteInviteLink', call: () => spaces.deleteInviteLink(team), method: 'DELETE', path: () => `/v1/workspaces/${team}/invite-link`, body: null },
  { name: 'updateMemberRole', call: () => spaces.updateMemberRole(team, 'u2', 'admin'), method: 'PATCH', path: () => `/v1/workspaces/${team}/members/u2`, body: { role: 'admin' } },
  { name: 'removeMember', call: () => spaces.removeMember(team, 'u2'), method: 'DELETE', path: () => `/v1/workspaces/${team}/members/u2`, body: null },
  { name: 'transferOwnership', call: () => spaces.transferOwnership(team, 'u2'), method: 'POST', path: () => `/v1/workspaces/${team}/transfer-ownership`, body: { userId: 'u2' } },
  { name: 'leaveWorkspace', call: () => spaces.leaveWorkspace('other'), method: 'POST', path: () => '/v1/workspaces/other/leave', body: null },
  { name: 'listCloudSkills', call: () => skills.listCloudSkills(team), method: 'GET', path: () => `/v1/workspaces/${team}/skills`, body: null },
  {
    name: 'createCloudSkill forces private and sends no icon key without an icon',
    call: () => skills.createCloudSkill(team, { name: 'N', slug: 'n', description: null, icon: null, tags: ['a'], visibility: 'public' }),
    method: 'POST',
    path: () => `/v1/workspaces/${team}/skills`,
    body: { name: 'N', slug: 'n', description: null, tags: ['a'], visibility: 'private' },
  },
  { name: 'updateCloudSkill sends only what changes', call: () => skills.updateCloudSkill(team, 'sk', { tags: [] }), method: 'PATCH', path: () => `/v1/workspaces/${team}/skills/sk`, body: { tags: [] } },
  { name: 'setCloudSkillIcon', call: () => skills.setCloudSkillIcon(team, 'sk', 'Icon 07'), method: 'PATCH', path: () => `/v1/workspaces/${team}/skills/sk`, body: { icon: 'Icon 07' } },
  { name: 'deleteCloudSkill', call: () => skills.deleteCloudSkill(team, 'sk'), method: 'DELETE', path: () => `/v1/workspaces/${team}/skills/sk`, body: null },
  { name: 'listSkillVersions', call: () => skills.listSkillVersions(team, 'sk'), method: 'GET', path: () => `/v1/workspaces/${team}/skills/sk/versions`, body: null },
  {
    name: 'createSkillVersion sends a null base when there is none',
    call: () => skills.createSkillVersion(team, 'sk', { contentHash: 'h', manifest, deviceId: 'd', versionNo: '1.0.1', releaseNotes: null }),
    method: 'POST',
    path: () => `/v1/workspaces/${team}/skills/sk/versions`,
    body: { baseVersionId: null, contentHash: 'h', manifest, deviceId: 'd', versionNo: '1.0.1', releaseNotes: null },
  },
  { name: 'getVersionReview', call: () => skills.getVersionReview(team, 'sk', 'v'), method: 'GET', path: () => `/v1/workspaces/${team}/skills/sk/versions/v/review`, body: null },
  { name: 'listSkillCatalog', call: () => skills.listSkillCatalog(team), method: 'GET', path: () => `/v1/workspaces/${team}/skill-catalog`, body: null },
  { name: 'getSyncIndex', call: () => skills.getSyncIndex(team), method: 'GET', path: () => `/v1/workspaces/${team}/skills/sync-index`, body: null },
  { name: 'publishFromPersonal', call: () => skills.publishFromPersonal(team, 'src'), method: 'POST', path: () => `/v1/workspaces/${team}/skills/publish-from-personal`, body: { sourceSkillId: 'src' } },
  {
    name: 'publishFromLocal sends a null base and leaves out an absent icon',
    call: () => skills.publishFromLocal(team, { name: 'N', slug: 'n', tags: [], description: 'd', sourceLocalPath: '/l', contentHash: 'h', manifest, deviceId: 'd' }),
    method: 'POST',
    path: () => `/v1/workspaces/${team}/skills/publish-from-local`,
    body: { name: 'N', slug: 'n', tags: [], description: 'd', sourceLocalPath: '/l', baseVersionId: null, contentHash: 'h', manifest, deviceId: 'd' },
  },
  { name: 'createInstallPrompt', call: () => skills.createInstallPrompt('ws', 'sk', 'v'), method: 'POST', path: () => '/v1/install-prompts', body: { workspaceId: 'ws', skillId: 'sk', versionId: 'v' } },
  {
    name: 'postDeviceRegistration',
    call: () => devices.postDeviceRegistration({ deviceId: 'd', name: 'n', os: 'linux', clientVersion: '0.6.6', extra: 1 } as never),
    method: 'POST',
    path: () => '/v1/devices/register',
    body: { deviceId: 'd', name: 'n', os: 'linux', clientVersion: '0.6.6' },
  },
  {
    name: 'reportAgentTool',
    call: () => devices.reportAgentTool('d', { instanceId: 'i', toolType: 't', version: null, adapter: 'a', configDir: '/c', skillDirs: ['/c/s'] }),
    method: 'POST',
    path: () => '/v1/devices/d/agent-tools',
    body: { instanceId: 'i', toolType: 't', version: null, adapter: 'a', configDir: '/c', skillDirs: ['/c/s'] },
  },
  { name: 'createInstallation', call: () => devices.createInstallation(team, 'sk', { deviceId: 'd', instanceId: 'i', localPath: '/p' }), method: 'POST', path: () => `/v1/workspaces/${team}/skills/sk/installations`, body: { deviceId: 'd', instanceId: 'i', localPath: '/p' } },
  { name: 'ackInstallation', call: () => devices.ackInstallation('in', 'v', 'h'), method: 'POST', path: () => '/v1/installations/in/ack', body: { versionId: 'v', contentHash: 'h' } },
  { name: 'failInstallation', call: () => devices.failInstallation('in', 'CLIENT_ACK_FAILED'), method: 'POST', path: () => '/v1/installations/in/fail', body: { errorCode: 'CLIENT_ACK_FAILED' } },
  { name: 'reportUninstall', call: () => devices.reportUninstall(team, 'sk', { deviceId: 'd', instanceId: 'i', localPath: '/p' }), method: 'POST', path: () => `/v1/workspaces/${team}/skills/sk/installations/uninstall`, body: { deviceId: 'd', instanceId: 'i', localPath: '/p' } },
  { name: 'downloadBlob', call: () => content.downloadBlob('ab'), method: 'GET', path: () => '/v1/blobs/ab', body: null },
  { name: 'fetchUserAvatar', call: () => content.fetchUserAvatar('u'), method: 'GET', path: () => '/v1/users/u/avatar', body: null },
  { name: 'fetchApiImage', call: () => content.fetchApiImage(`/v1/workspaces/${team}/avatar`), method: 'GET', path: () => `/v1/workspaces/${team}/avatar`, body: null },
  { name: 'fetchSkillIcon', call: () => content.fetchSkillIcon(team, 'sk'), method: 'GET', path: () => `/v1/workspaces/${team}/skills/sk/icon`, body: null },
  { name: 'getSystemAssetList encodes the type', call: () => content.getSystemAssetList('a b&c'), method: 'GET', path: () => '/v1/system-assets', query: 'type=a+b%26c', body: null },
  { name: 'getSystemAssetContent', call: () => content.getSystemAssetContent('as'), method: 'GET', path: () => '/v1/system-assets/as/content', body: null },
  { name: 'getSystemPhase', call: () => content.getSystemPhase(), method: 'GET', path: () => '/v1/system/phase', body: null },
  { name: 'listConflicts', call: () => content.listConflicts(), method: 'GET', path: () => '/v1/conflicts', body: null },
  { name: 'resolveConflict with only a resolution', call: () => content.resolveConflict('cf', 'keep_remote'), method: 'POST', path: () => '/v1/conflicts/cf/resolve', body: { resolution: 'keep_remote' } },
];

describe('what each function sends', () => {
  for (const c of cases) {
    it(c.name, async () => {
      const entry = await sentBy(c.call);
      expect({ method: entry.method, path: entry.path, query: entry.query, body: entry.body }).toEqual({
        method: c.method,
        path: c.path(),
        query: c.query ?? '',
        body: c.body,
      });
    });
  }

  it('asks for the user_avatar list with the plain query', async () => {
    expect((await sentBy(() => content.getSystemAssetList('user_avatar'))).query).toBe('type=user_avatar');
  });

  it('sends renewal and revocation without a renewal of their own', async () => {
    applySession({ ...user.session, expiresAt: new Date(0).toISOString() });
    const refresh = await sentBy(() => auth.requestTokenRefresh('rt_x'));
    expect([refresh.path, refresh.body]).toEqual(['/v1/auth/refresh', { refreshToken: 'rt_x' }]);
    const revoke = await sentBy(() => auth.revokeRefreshToken('rt_y'));
    expect([revoke.path, revoke.body]).toEqual(['/v1/auth/revoke', { refreshToken: 'rt_y' }]);
  });

  it('marks the publish calls for review', async () => {
    const entry = await sentBy(() => skills.publishFromPersonal(team, 'src'));
    expect(entry.headers['x-velmor-review']).toBe('1');
    expect((await sentBy(() => skills.listCloudSkills(team))).headers['x-velmor-review']).toBeUndefined();
  });
});

describe('blob helpers', () => {
  it('uploads "abc" under its SHA-256 and returns the blob reference', async () => {
    const digest = createHash('sha256').update('abc').digest('hex');
    expect(await sha256Hex(new TextEncoder().encode('abc'))).toBe(digest);
    const entry = await sentBy(async () => expect(await uploadBlobRef(new TextEncoder().encode('abc'))).toBe(`blob:${digest}`));
    expect([entry.method, entry.path, entry.headers['content-type'], entry.bodySha256]).toEqual(['PUT', `/v1/blobs/${digest}`, 'application/octet-stream', digest]);
    expect(await uploadBlobBytes(new TextEncoder().encode('abc'))).toBe(digest);
    expect(await content.downloadBlob(digest)).toEqual(new TextEncoder().encode('abc'));
  });
});

describe('answers', () => {
  const fault = (body: Record<string, unknown>) => standinControl().fault({ bearer: token(), ...body });

  it('copies skills with only their keys and an empty tag list when tags are absent', async () => {
    await fault({ path: `/v1/workspaces/${team}/skills`, status: 200, body: [{ id: 's', name: 'S', extra: 1 }] });
    const [skill] = await skills.listCloudSkills(team);
    expect(skill?.tags).toEqual([]);
    expect(Object.keys(skill as object)).not.toContain('extra');
    expect(Object.keys(skill as object)).toHaveLength(14);
  });

  it('copies versions with a null display name when absent and trims manifest files to their keys', async () => {
    const file = { path: 'SKILL.md', blobHash: 'b', size: 1, mime: null, executable: false, secret: 'x' };
    await fault({ path: `/v1/workspaces/${team}/skills/sk/versions`, status: 200, body: [{ id: 'v', manifest: { rootPath: 'r', contentHash: 'c', totalSize: 1, files: [file] } }] });
    const [version] = await skills.listSkillVersions(team, 'sk');
    expect(version?.createdByDisplayName).toBeNull();
    expect(version?.manifest.files).toEqual([{ path: 'SKILL.md', blobHash: 'b', size: 1, mime: null, executable: false }]);
  });

  it('reads the real catalogue, versions and sync index of a seeded skill', async () => {
    const [entry] = await skills.listSkillCatalog(team);
    expect(entry?.skill.id).toBe(skillId);
    expect(entry?.latestVersion?.versionNo).toBe('1.0.0');
    expect(entry?.installations).toEqual([]);
    const [index] = await skills.getSyncIndex(team);
    expect(index?.latestContentHash).toBe(entry?.latestVersion?.contentHash);
  });

  it('gives null for a space without an invitation link', async () => {
    expect(await spaces.getInviteLink(team)).toBeNull();
  });

  it('turns a 202 publication into a pending review and a 200 into the published skill', async () => {
    await fault({ path: `/v1/workspaces/${team}/skills/publish-from-personal`, status: 202, body: { skillId: 's', versionId: 'v', retryAfterSeconds: 5 } });
    expect(await skills.publishFromPersonal(team, 'x')).toEqual({ kind: 'pendingReview', skillId: 's', versionId: 'v', retryAfterSeconds: 5 });
    await fault({ path: `/v1/workspaces/${team}/skills/publish-from-personal`, status: 200, body: { id: 's', name: 'S' } });
    expect(await skills.publishFromPersonal(team, 'x')).toMatchObject({ kind: 'published', skill: { id: 's', tags: [] } });
  });

  it('refuses publication answers without the ids the flows go on with', async () => {
    const path = `/v1/workspaces/${team}/skills/publish-from-personal`;
    for (const [status, body] of [
      [202, { skillId: 's', retryAfterSeconds: 5 }],
      [202, { versionId: 'v' }],
      [200, { name: 'no id' }],
    ] as const) {
      await fault({ path, status, body });
      await expect(skills.publishFromPersonal(team, 'x')).rejects.toMatchObject({ message: '服务器响应格式无效', status });
    }
  });

  it('refuses answers of the wrong shape with a clear ApiError', async () => {
    const shapes: Array<[string, () => Promise<unknown>, string]> = [
      ['/v1/workspaces', () => spaces.listWorkspaces(), '{"id":"not a list"}'],
      ['/v1/workspaces', () => spaces.listWorkspaces(), '[1,2]'],
      [`/v1/workspaces/${team}/skills`, () => skills.listCloudSkills(team), '[{"id":"s","tags":"a,b"}]'],
      ['/v1/auth/me/username', () => auth.updateMyUsername('x'), '"Ada"'],
      ['/v1/system/phase', () => content.getSystemPhase(), 'null'],
      ['/v1/conflicts', () => content.listConflicts(), ''],
    ];
    for (const [path, call, rawBody] of shapes) {
      await fault({ path, status: 200, rawBody });
      await expect(call(), path).rejects.toMatchObject({ name: 'ApiError', message: '服务器响应格式无效', status: 200 });
    }
  });

  it('refuses a session without an access token from sign-in', async () => {
    await standinControl().fault({ path: '/v1/auth/verification-session', bodyIncludes: '+15550001111', status: 200, body: { user: { id: 'u' } } });
    await expect(auth.createVerificationSession('phone', '+15550001111', '000000')).rejects.toMatchObject({ message: '服务器响应格式无效' });
  });

  it('fails picture and blob reads with the body message or their own text', async () => {
    await fault({ path: '/v1/blobs/aa', status: 404, rawBody: 'gone' });
    await expect(content.downloadBlob('aa')).rejects.toMatchObject({ message: 'Blob 下载失败 (404)', status: 404 });
    await expect(content.fetchUserAvatar('nobody')).rejects.toMatchObject({ message: 'user has no avatar' });
    await expect(content.fetchSkillIcon(team, skillId)).rejects.toMatchObject({ message: 'skill has no icon' });
    await fault({ path: '/v1/system-assets/x/content', status: 404, body: { message: 'asset not found' } });
    await expect(content.getSystemAssetContent('x')).rejects.toMatchObject({ message: '系统资源加载失败 (404)' });
    await fault({ path: '/v1/users/u/avatar', status: 500, rawBody: '' });
    await expect(content.fetchUserAvatar('u')).rejects.toMatchObject({ message: '头像加载失败 (500)' });
    await fault({ path: `/v1/workspaces/${team}/skills/q/icon`, status: 403, rawBody: '[]' });
    await expect(content.fetchSkillIcon(team, 'q')).rejects.toMatchObject({ message: '技能图标加载失败 (403)' });
  });

  it('refuses a picture address that is not a path of the service', async () => {
    for (const address of ['https://elsewhere.example/a.png', 'elsewhere.example/a.png', 'blob:abc']) {
      await expect(content.fetchApiImage(address)).rejects.toThrow('只能请求云服务的相对路径');
    }
    expect(await requestsWithToken(token())).not.toContainEqual(expect.objectContaining({ path: '/a.png' }));
  });

  it('returns pictures as typed blobs and refuses one larger than a picture can be', async () => {
    const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
    await fault({ path: '/v1/users/p/avatar', status: 200, rawBody: png.toString('latin1'), headers: { 'content-type': 'image/png' } });
    const picture = await content.fetchUserAvatar('p');
    expect(picture.type).toBe('image/png');
    await fault({ path: '/v1/users/p/avatar', status: 200, rawBody: 'x'.repeat(10 * 1024 * 1024 + 1), headers: { 'content-type': 'image/png' } });
    await expect(content.fetchUserAvatar('p')).rejects.toMatchObject({ message: '服务器响应过大' });
  });
});
