// The uninstall report queue in local storage and the uninstall with its reports, against the
// stand-in; the native uninstall is stubbed at the facade.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { eventually, newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { uninstallSkills } from '../host/scanCommands';
import { deviceIdKey } from '../stores/deviceId';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import {
  enqueueCleanup,
  flushInstallationCleanup,
  installationCleanupKey,
  readCleanupQueue,
  recordCleanupFailure,
  removeCleanup,
} from './installationCleanup';
import { applySession } from './session';
import { uninstallWithReports } from './uninstallWithReports';

vi.mock('../host/scanCommands', () => ({ uninstallSkills: vi.fn() }));
const nativeUninstall = vi.mocked(uninstallSkills);

const record = (localPath: string) => ({ workspaceId: 'w', skillId: 's', deviceId: 'd', instanceId: 'i', localPath });

beforeEach(() => {
  localStorage.removeItem(installationCleanupKey);
  localStorage.removeItem(deviceIdKey);
  nativeUninstall.mockReset();
});

describe('the queue in local storage', () => {
  it('reads an absent key, text that is not JSON and values that are not lists as empty', () => {
    for (const stored of [null, '{oops', '{"a":1}', '"text"', 'null']) {
      if (stored === null) localStorage.removeItem(installationCleanupKey);
      else localStorage.setItem(installationCleanupKey, stored);
      expect(readCleanupQueue()).toEqual([]);
    }
  });

  it('drops malformed records and the next write replaces them', () => {
    localStorage.setItem(
      installationCleanupKey,
      JSON.stringify([{ ...record('/a'), attempts: 1, extra: true }, { ...record('/b'), attempts: '1' }, 7, { ...record('/c'), instanceId: 3, attempts: 0 }]),
    );
    expect(readCleanupQueue()).toEqual([{ ...record('/a'), attempts: 1 }]);
    enqueueCleanup(record('/d'));
    expect(JSON.parse(localStorage.getItem(installationCleanupKey) as string)).toEqual([
      { ...record('/a'), attempts: 1 },
      { ...record('/d'), attempts: 0 },
    ]);
  });

  it('never holds two records of one identity and removes the key when empty', () => {
    enqueueCleanup(record('/a'));
    enqueueCleanup(record('/a'));
    enqueueCleanup({ ...record('/a'), deviceId: 'other' });
    expect(readCleanupQueue()).toHaveLength(2);
    removeCleanup(record('/a'));
    removeCleanup(record('/a'));
    removeCleanup({ ...record('/a'), deviceId: 'other' });
    expect(localStorage.getItem(installationCleanupKey)).toBeNull();
  });

  it('tells identities apart by every text, with no separator confusion', () => {
    enqueueCleanup({ ...record('b'), instanceId: 'a' });
    enqueueCleanup({ ...record(''), instanceId: 'a\u0000b' });
    expect(readCleanupQueue()).toHaveLength(2);
  });

  it('drops a record once its attempts reach five', () => {
    enqueueCleanup(record('/a'));
    for (let failure = 1; failure <= 4; failure += 1) {
      recordCleanupFailure(record('/a'));
      expect(readCleanupQueue()[0]?.attempts).toBe(failure);
    }
    recordCleanupFailure(record('/a'));
    expect(localStorage.getItem(installationCleanupKey)).toBeNull();
  });
});

describe('uninstallWithReports and the flush', () => {
  let user: SignedInUser;
  let skillId = '';
  const token = () => user.session.accessToken;
  const uninstallPath = () => `/v1/workspaces/${user.personalWorkspaceId}/skills/${skillId}/installations/uninstall`;
  const uninstallReports = async () => (await requestsWithToken(token())).filter((e) => e.path === uninstallPath());
  const request = (installations = [{ instanceId: 'codex-1', localPath: '/home/u/.codex/skills/notes' }]) => ({
    paths: ['/home/u/.codex/skills/notes'],
    workspaceId: user.personalWorkspaceId,
    cloudSkillId: skillId,
    installations,
  });

  beforeAll(() => {
    replaceApiBaseUrlPoolForTests([standinUrl()]);
  });

  beforeEach(async () => {
    user = await newSignedInUser('uninstaller');
    applySession({ ...user.session });
    const { skills } = await standinControl().seed({
      skills: [{ workspaceId: user.personalWorkspaceId, name: 'Notes', slug: 'notes', versions: [{ files: [{ path: 'SKILL.md', content: '# N' }] }] }],
    });
    skillId = (skills[0] as { id: string }).id;
  });

  it('resolves to the removed paths and leaves nothing queued once the report arrives', async () => {
    nativeUninstall.mockResolvedValue(['/home/u/.codex/skills/notes']);
    expect(await uninstallWithReports({ ...request(), customRoots: undefined })).toEqual(['/home/u/.codex/skills/notes']);
    expect(nativeUninstall).toHaveBeenCalledWith({ paths: ['/home/u/.codex/skills/notes'], customRoots: [] });
    const [sent] = await eventually(async () => {
      const reports = await uninstallReports();
      return reports.length === 1 && reports;
    });
    expect(sent?.body).toEqual({ deviceId: localStorage.getItem(deviceIdKey), instanceId: 'codex-1', localPath: '/home/u/.codex/skills/notes' });
    await eventually(async () => localStorage.getItem(installationCleanupKey) === null);
  });

  it('sends a failing report once after the uninstall and in five flushes, then drops it', async () => {
    nativeUninstall.mockResolvedValue(['/x']);
    await standinControl().fault({ path: uninstallPath(), bearer: token(), status: 503, times: -1 });
    await uninstallWithReports(request());
    await eventually(async () => (await uninstallReports()).length === 1);
    expect(readCleanupQueue()).toEqual([
      { workspaceId: user.personalWorkspaceId, skillId, deviceId: localStorage.getItem(deviceIdKey), instanceId: 'codex-1', localPath: '/home/u/.codex/skills/notes', attempts: 0 },
    ]);
    for (let flush = 1; flush <= 4; flush += 1) {
      await flushInstallationCleanup();
      expect(readCleanupQueue()[0]?.attempts).toBe(flush);
    }
    await flushInstallationCleanup();
    expect(localStorage.getItem(installationCleanupKey)).toBeNull();
    expect(await uninstallReports()).toHaveLength(6);
    await flushInstallationCleanup();
    expect(await uninstallReports()).toHaveLength(6);
  });

  it('sends each queued report once when flushes are asked for side by side', async () => {
    enqueueCleanup({ ...record('/a'), workspaceId: user.personalWorkspaceId, skillId });
    enqueueCleanup({ ...record('/b'), workspaceId: user.personalWorkspaceId, skillId });
    await Promise.all([flushInstallationCleanup(), flushInstallationCleanup(), flushInstallationCleanup()]);
    expect((await uninstallReports()).map((e) => (e.body as { localPath: string }).localPath)).toEqual(['/a', '/b']);
    expect(localStorage.getItem(installationCleanupKey)).toBeNull();
  });

  it('stops once it is no longer wanted: no further report, and one failing meanwhile keeps its attempts', async () => {
    enqueueCleanup({ ...record('/a'), workspaceId: user.personalWorkspaceId, skillId });
    enqueueCleanup({ ...record('/b'), workspaceId: user.personalWorkspaceId, skillId });
    await standinControl().fault({ path: uninstallPath(), bearer: token(), status: 503, delayMs: 400 });
    let wanted = true;
    const flush = flushInstallationCleanup(() => wanted);
    await eventually(async () => (await uninstallReports()).length === 1);
    wanted = false;
    await flush;
    expect((await uninstallReports()).map((e) => (e.body as { localPath: string }).localPath)).toEqual(['/a']);
    expect(readCleanupQueue().map((queued) => [queued.localPath, queued.attempts])).toEqual([['/a', 0], ['/b', 0]]);
  });

  it('delivers a queued report on a later flush', async () => {
    nativeUninstall.mockResolvedValue(['/x']);
    await standinControl().fault({ path: uninstallPath(), bearer: token(), status: 500, times: 2 });
    await uninstallWithReports(request());
    await eventually(async () => (await uninstallReports()).length === 1);
    await flushInstallationCleanup();
    expect(readCleanupQueue()[0]?.attempts).toBe(1);
    await flushInstallationCleanup();
    expect(localStorage.getItem(installationCleanupKey)).toBeNull();
  });

  it('queues nothing when the registration fails, and reports nothing without a cloud skill', async () => {
    nativeUninstall.mockResolvedValue(['/x']);
    await standinControl().fault({ path: '/v1/devices/register', bearer: token(), status: 500 });
    await uninstallWithReports(request());
    await eventually(async () => (await requestsWithToken(token())).some((e) => e.path === '/v1/devices/register'));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(localStorage.getItem(installationCleanupKey)).toBeNull();
    await uninstallWithReports({ ...request(), cloudSkillId: null });
    await uninstallWithReports(request([]));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await uninstallReports()).toEqual([]);
  });

  it('passes on the native refusal and reports nothing', async () => {
    nativeUninstall.mockRejectedValue('路径不在最近扫描结果中，拒绝删除：/x');
    await expect(uninstallWithReports(request())).rejects.toBe('路径不在最近扫描结果中，拒绝删除：/x');
    expect(await requestsWithToken(token())).toEqual([]);
  });
});
