// Installing and updating cloud skills: files downloaded from the stand-in, the native command
// (stubbed at the facade) called after the device registration, and only successful agent
// targets reported.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { eventually, newSignedInUser, requestsTo, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { installCloudSkillToLibrary, updateManagedCloudSkill } from '../host/cloudCommands';
import type { DeploymentOutcome } from '../host/records/libraryRecords';
import type { AgentInstance } from '../host/records/scanRecords';
import { deviceIdKey } from '../stores/deviceId';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { applyCloudUpdate, installationsOf } from './applyCloudUpdate';
import { installCloudSkill, isInstallCollision } from './installCloudSkill';
import type { CloudInstallTarget } from './installCloudSkill';
import type { CloudSkillVersion } from './records';
import { applySession } from './session';
import { listSkillVersions } from './skillEndpoints';

vi.mock('../host/cloudCommands', () => ({ installCloudSkillToLibrary: vi.fn(), updateManagedCloudSkill: vi.fn() }));
const nativeInstall = vi.mocked(installCloudSkillToLibrary);
const nativeUpdate = vi.mocked(updateManagedCloudSkill);

let user: SignedInUser;
let skillId = '';
let version: CloudSkillVersion;
const token = () => user.session.accessToken;
const files = [
  { path: 'SKILL.md', content: '---\nname: Notes\n---\n# Notes' },
  { path: 'scripts/run.sh', content: 'echo run' },
];

const agent = (instanceId: string): AgentInstance => ({
  instanceId,
  toolType: 'codex',
  version: '1.2.0',
  adapter: 'codex',
  skillDirs: ['/home/u/.codex/skills'],
  configDir: '/home/u/.codex',
  binaryPath: null,
  detectionSources: [],
});
const agentTarget = (id: string): CloudInstallTarget => ({ kind: 'agent', key: `a:${id}`, agent: agent(id) });
const projectTarget = (root: string): CloudInstallTarget => ({ kind: 'project', key: `p:${root}`, projectRoot: root });

function outcome(target: CloudInstallTarget, success: boolean, error: string | null = null): DeploymentOutcome {
  const project = target.kind === 'project';
  return {
    targetKind: project ? 'project' : 'agent_global',
    targetInstanceId: project ? null : target.agent.instanceId,
    targetProjectRoot: project ? target.projectRoot : null,
    deploymentId: `d-${target.key}`,
    targetPath: project ? `${target.projectRoot}/.agents/skills/notes` : `/home/u/.codex/skills/notes-${target.agent.instanceId}`,
    success,
    error,
  };
}

const request = (targets: CloudInstallTarget[]) => ({
  ownerUserId: user.id,
  workspaceId: user.personalWorkspaceId,
  workspaceType: 'personal' as const,
  skillId,
  skillSlug: 'notes',
  version,
  targets,
  deviceName: 'Current device',
  listing: { name: 'Notes', description: null, icon: null, version: '1.0.0', tags: [] },
});

async function installationsInStandin() {
  const state = await standinControl().state();
  return (state.installations as Array<Record<string, unknown>>).filter((i) => i.skillId === skillId);
}

beforeAll(async () => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('installer');
  applySession({ ...user.session });
  // A device id stays with the account that registered it first.
  localStorage.removeItem(deviceIdKey);
  const { skills } = await standinControl().seed({
    skills: [{ workspaceId: user.personalWorkspaceId, name: 'Notes', slug: 'notes', createdByUserId: user.id, versions: [{ versionNo: '1.0.0', files }] }],
  });
  skillId = (skills[0] as { id: string }).id;
  version = (await listSkillVersions(user.personalWorkspaceId, skillId))[0] as CloudSkillVersion;
  nativeInstall.mockReset();
  nativeUpdate.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('installCloudSkill', () => {
  it('hands the downloaded files to the native install after registering, and reports only the successful agent', async () => {
    const ok = agentTarget('codex-ok');
    const broken = agentTarget('codex-broken');
    const project = projectTarget('/work/app');
    let logAtInstall: string[] = [];
    nativeInstall.mockImplementation(async () => {
      logAtInstall = (await requestsWithToken(token())).map((e) => e.path);
      return { librarySkillId: 'lib-1', deployments: [outcome(ok, true), outcome(broken, false, 'permission denied'), outcome(project, true)] };
    });
    const results = await installCloudSkill(request([ok, broken, project]));

    expect(results.map((r) => [r.target.key, r.success, r.error?.message])).toEqual([
      ['a:codex-ok', true, undefined],
      ['a:codex-broken', false, 'permission denied'],
      ['p:/work/app', true, undefined],
    ]);
    const args = nativeInstall.mock.calls[0]?.[0];
    expect(args).toMatchObject({
      ownerUserId: user.id,
      directoryName: 'notes',
      cloudSkillId: skillId,
      cloudVersionId: version.id,
      workspaceId: user.personalWorkspaceId,
      workspaceType: 'personal',
      targetInstanceIds: ['codex-ok', 'codex-broken'],
      targetProjectRoots: ['/work/app'],
      confirmOverwrite: false,
    });
    expect(args?.files.map((f) => [f.path, new TextDecoder().decode(f.content)])).toEqual(files.map((f) => [f.path, f.content]));
    // Downloads and the registration came before the native command.
    expect(logAtInstall.filter((p) => p.startsWith('/v1/blobs/'))).toHaveLength(2);
    expect(logAtInstall).toContain('/v1/devices/register');

    const reported = await eventually(async () => {
      const list = await installationsInStandin();
      return list.length === 1 && list[0]?.status === 'installed' && list;
    });
    expect(reported[0]).toMatchObject({ instanceId: 'codex-ok', localPath: '/home/u/.codex/skills/notes-codex-ok', installedVersionId: version.id, toolType: 'codex' });
    const reports = (await requestsWithToken(token())).filter((e) => e.path.endsWith('/agent-tools'));
    expect(reports.map((e) => (e.body as { instanceId: string }).instanceId)).toEqual(['codex-ok']);
  });

  it('fails only a target without an outcome, and one without a message with the fixed text', async () => {
    const a = agentTarget('a1');
    const b = agentTarget('b1');
    const c = projectTarget('/p');
    nativeInstall.mockResolvedValue({ librarySkillId: 'l', deployments: [outcome(a, false, null), outcome(c, true)] });
    const results = await installCloudSkill(request([a, b, c]));
    expect(results.map((r) => [r.success, r.error?.message])).toEqual([
      [false, '目标部署失败'],
      [false, '安装结果缺少目标部署记录'],
      [true, undefined],
    ]);
  });

  it('fails every target with the native text when the install is refused', async () => {
    nativeInstall.mockRejectedValue('install-collision: 目标已被其他技能占用');
    const results = await installCloudSkill(request([agentTarget('x'), projectTarget('/q')]));
    expect(results.every((r) => !r.success && isInstallCollision(r.error))).toBe(true);
    expect(results[0]?.error?.message).toBe('install-collision: 目标已被其他技能占用');
  });

  it('reports nothing for project targets only, though the device is registered', async () => {
    const p = projectTarget('/only');
    nativeInstall.mockResolvedValue({ librarySkillId: 'l', deployments: [outcome(p, true)] });
    expect((await installCloudSkill(request([p])))[0]?.success).toBe(true);
    expect(await requestsTo(token(), '/v1/devices/register')).toHaveLength(1);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await requestsTo(token(), `/v1/workspaces/${user.personalWorkspaceId}/skills/${skillId}/installations`)).toEqual([]);
  });

  it('fails the whole call before any native command when a download fails', async () => {
    const blob = version.manifest.files[1]?.blobHash as string;
    await standinControl().fault({ path: `/v1/blobs/${blob}`, bearer: token(), status: 500, rawBody: 'boom' });
    await expect(installCloudSkill(request([agentTarget('z')]))).rejects.toThrow('Blob 下载失败 (500)');
    expect(nativeInstall).not.toHaveBeenCalled();
  });

  it('sends a manifest without files as an empty file list', async () => {
    nativeInstall.mockRejectedValue('技能缺少 SKILL.md');
    const empty = { ...version, manifest: { ...version.manifest, files: [] } };
    const results = await installCloudSkill({ ...request([agentTarget('e')]), version: empty });
    expect(nativeInstall.mock.calls[0]?.[0].files).toEqual([]);
    expect(results[0]?.error?.message).toBe('技能缺少 SKILL.md');
  });

  it('fails the installation when its acknowledgement is refused', async () => {
    const t = agentTarget('ack-refused');
    nativeInstall.mockResolvedValue({ librarySkillId: 'l', deployments: [outcome(t, true)] });
    await standinControl().fault({ path: '/v1/installations/*', bearer: token(), status: 500 });
    await installCloudSkill(request([t]));
    const failed = await eventually(async () => {
      const list = await installationsInStandin();
      return list[0]?.status === 'failed' && list[0];
    });
    expect(failed.errorCode).toBe('CLIENT_ACK_FAILED');
  });
});

describe('isInstallCollision', () => {
  it.each([
    ['install-collision: x', true],
    [new Error('install-collision:y'), true],
    [' install-collision: x', false],
    [new Error('other'), false],
    [null, false],
    [{ message: 'install-collision: x' }, false],
  ])('%j gives %j', (error, expected) => {
    expect(isInstallCollision(error)).toBe(expected);
  });
});

describe('applyCloudUpdate', () => {
  it('refuses a skill outside the library without calling the native update', async () => {
    await expect(applyCloudUpdate({ ownerUserId: user.id, version, force: false, installations: [] })).rejects.toThrow('只有本地库托管技能支持更新');
    expect(nativeUpdate).not.toHaveBeenCalled();
  });

  it('updates natively, then registers as the desktop and reports the installations without agent reports', async () => {
    nativeUpdate.mockResolvedValue(null);
    const deployments = [
      { scope: 'agent_global', agentInstanceId: 'codex-9', targetPath: '/home/u/.codex/skills/notes' },
      { scope: 'project', agentInstanceId: null, targetPath: '/p/.agents/skills/notes' },
      { scope: 'agent_global', agentInstanceId: null, targetPath: '/x' },
    ];
    const installations = installationsOf(deployments);
    expect(installations).toEqual([{ instanceId: 'codex-9', localPath: '/home/u/.codex/skills/notes' }]);
    await applyCloudUpdate({ ownerUserId: user.id, librarySkillId: 'lib-7', cloudSkillId: skillId, workspaceId: user.personalWorkspaceId, version, force: true, installations });
    expect(nativeUpdate.mock.calls[0]?.[0]).toMatchObject({ ownerUserId: user.id, librarySkillId: 'lib-7', cloudVersionId: version.id, force: true });
    const list = await eventually(async () => {
      const found = await installationsInStandin();
      return found[0]?.status === 'installed' && found;
    });
    expect(list[0]).toMatchObject({ instanceId: 'codex-9', installedVersionId: version.id });
    expect((await requestsTo(token(), '/v1/devices/register'))[0]?.body).toMatchObject({ name: 'Velmor desktop' });
    expect((await requestsWithToken(token())).some((e) => e.path.endsWith('/agent-tools'))).toBe(false);
  });

  it('passes on the native refusal', async () => {
    nativeUpdate.mockRejectedValue('本地库内容已修改，需先处理冲突，未执行更新');
    await expect(
      applyCloudUpdate({ ownerUserId: user.id, librarySkillId: 'l', cloudSkillId: skillId, workspaceId: user.personalWorkspaceId, version, force: false, installations: [] }),
    ).rejects.toBe('本地库内容已修改，需先处理冲突，未执行更新');
  });
});
