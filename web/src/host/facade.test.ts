import { afterEach, describe, expect, it, vi } from 'vitest';

import { mainWindowReady, notifyCriticalFailure } from './appCommands';
import { installCloudSkillToLibrary } from './cloudCommands';
import { getSkillIconTemplateBytes, listSkillIconTemplates, saveStagedSkillIcon } from './iconCommands';
import { invokeCommand } from './ipc';
import { ingestSkillIntoLibrary, listLibrarySkills } from './libraryCommands';
import { removeDeployment } from './deploymentCommands';
import type { SkillManifest } from './records/manifestRecords';
import {
  canonicalizeScanSourcePath,
  configureScanWatcher,
  getSkillScanState,
  saveSkillScanState,
  scanAgents,
} from './scanCommands';
import { persistRefreshToken, readStoredRefreshToken } from './sessionCommands';
import { readSkillFile } from './skillFileCommands';

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

function installHost(answer: Invoke = async () => null) {
  const invoke = vi.fn(answer);
  window.__VELMOR_IPC__ = { invoke };
  return invoke;
}

const desktopOnly = "Cannot read properties of undefined (reading 'invoke')";

afterEach(() => {
  delete window.__VELMOR_IPC__;
});

describe('outside the desktop host', () => {
  it('gives the fixed values without reaching any IPC channel', async () => {
    await expect(scanAgents()).resolves.toEqual({ agents: [], skills: [], issues: [] });
    await expect(getSkillScanState()).resolves.toEqual({ firstSeen: {}, lastScanPaths: [] });
    await expect(configureScanWatcher([{ kind: 'project', path: '/p' }])).resolves.toBe(0);
    await expect(listSkillIconTemplates()).resolves.toEqual([]);
    await expect(saveSkillScanState({ '/a': 1 }, ['/a'])).resolves.toBeUndefined();
    await expect(notifyCriticalFailure('t', 'm')).resolves.toBeUndefined();
    await expect(persistRefreshToken('rt')).resolves.toBeUndefined();
    await expect(readStoredRefreshToken()).resolves.toBeNull();
  });

  const trimmed: Array<[string, string]> = [
    ['C:\\work\\skills\\', 'C:\\work\\skills'],
    ['  /home/me/project//  ', '/home/me/project'],
    ['/', '/'],
    ['  ', '  '],
  ];
  it.each(trimmed)('canonicalizes %j to %j by trimming', async (input, expected) => {
    await expect(canonicalizeScanSourcePath(input)).resolves.toBe(expected);
  });

  it('rejects the other commands with the missing-IPC TypeError', async () => {
    for (const call of [
      () => listLibrarySkills(true, null),
      () => mainWindowReady(),
      () => removeDeployment({ librarySkillId: 'a', deploymentId: 'b' }),
      () => invokeCommand('anything'),
    ]) {
      const failure = await call().catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(TypeError);
      expect((failure as Error).message).toBe(desktopOnly);
    }
  });
});

describe('inside the desktop host', () => {
  it('sends only project sources, and an empty list when none are given', async () => {
    const invoke = installHost(async () => ({ agents: [], skills: [], issues: [] }));
    await scanAgents();
    await scanAgents([
      { kind: 'project', path: '/p1' },
      { kind: 'agent', path: '/a' },
      { kind: 'project', path: '/p2' },
    ]);
    await configureScanWatcher([{ kind: 'custom', path: '/c' }, { kind: 'project', path: '/p' }]);
    expect(invoke.mock.calls).toEqual([
      ['scan_agents', { sources: [] }],
      ['scan_agents', { sources: [{ kind: 'project', path: '/p1' }, { kind: 'project', path: '/p2' }] }],
      ['configure_scan_watcher', { sources: [{ kind: 'project', path: '/p' }] }],
    ]);
  });

  it('turns number arrays into bytes, also for an empty file', async () => {
    installHost(async (cmd) => (cmd === 'read_skill_file' ? [] : [137, 80, 78, 71]));
    const empty = await readSkillFile('/skill', 'EMPTY.md');
    expect(empty).toBeInstanceOf(Uint8Array);
    expect(empty.length).toBe(0);
    expect(Array.from(await getSkillIconTemplateBytes('Icon 01'))).toEqual([137, 80, 78, 71]);
  });

  it('sends bytes as number arrays', async () => {
    const invoke = installHost(async () => 'local:ab');
    await saveStagedSkillIcon(new Uint8Array([0, 255, 7]));
    const manifest = { rootPath: '/r', contentHash: 'h', totalSize: 1, files: [] } as SkillManifest;
    await installCloudSkillToLibrary({
      ownerUserId: 'u',
      directoryName: 'd',
      manifest,
      files: [{ path: 'SKILL.md', content: new Uint8Array([104, 105]) }],
      cloudSkillId: 'c',
      cloudVersionId: 'v',
      workspaceId: 'w',
      workspaceType: 'personal',
      targetInstanceIds: [],
      targetProjectRoots: [],
      confirmOverwrite: false,
      listing: { name: null, description: null, icon: null, version: null, tags: null },
    });
    expect(invoke.mock.calls[0]).toEqual(['save_staged_skill_icon', { bytes: [0, 255, 7] }]);
    expect(invoke.mock.calls[1]?.[1]).toMatchObject({ files: [{ path: 'SKILL.md', content: [104, 105] }] });
  });

  it('leaves out undefined keys and sends null as null', async () => {
    const invoke = installHost();
    await listLibrarySkills(true, null);
    await ingestSkillIntoLibrary({ paths: ['/s'], projectRoots: {}, overrides: {}, workspaceId: 'w' });
    await ingestSkillIntoLibrary({ paths: ['/s'], projectRoots: {}, overrides: { tags: ['t'] }, workspaceId: 'w' });
    expect(invoke.mock.calls).toEqual([
      ['list_library_skills', { refreshStatus: true, ownerUserId: null }],
      ['ingest_skill_into_library', { paths: ['/s'], projectRoots: {}, workspaceId: 'w' }],
      ['ingest_skill_into_library', { paths: ['/s'], projectRoots: {}, workspaceId: 'w', overrides: { tags: ['t'] } }],
    ]);
  });

  it('passes a native failure through as its plain text', async () => {
    installHost(async () => {
      throw '部署记录不存在';
    });
    await expect(removeDeployment({ librarySkillId: 'a', deploymentId: 'b' })).rejects.toBe('部署记录不存在');
  });

  it('stores a token, deletes on null or empty, and passes store failures on', async () => {
    const invoke = installHost(async (cmd) => (cmd === 'load_refresh_token' ? 'rt-1' : null));
    await persistRefreshToken('rt-1');
    await persistRefreshToken(null);
    await persistRefreshToken('');
    await expect(readStoredRefreshToken()).resolves.toBe('rt-1');
    expect(invoke.mock.calls).toEqual([
      ['store_refresh_token', { token: 'rt-1' }],
      ['delete_refresh_token', {}],
      ['delete_refresh_token', {}],
      ['load_refresh_token', {}],
    ]);
    invoke.mockRejectedValueOnce('本地会话凭据写入失败: no secret service');
    await expect(persistRefreshToken('rt-2')).rejects.toBe('本地会话凭据写入失败: no secret service');
  });

  it('swallows notification failures', async () => {
    const invoke = installHost(async () => {
      throw '通知内容无效';
    });
    await expect(notifyCriticalFailure('', '')).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith('notify_critical_failure', { title: '', message: '' });
  });
});
