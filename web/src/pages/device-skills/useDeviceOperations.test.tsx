// The device page's operations against stand-ins for the native commands: the name-collision
// question comes before anything is sent, a second press while one runs sends nothing, native
// failure texts reach the user only through the fallback, and an uninstall takes away only what
// was asked for.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/deploymentCommands', () => ({
  addLibrarySkillDeployment: vi.fn(),
  removeDeployment: vi.fn(),
  pushProjectDeployment: vi.fn(),
  pullProjectDeployment: vi.fn(),
  resolveProjectDivergence: vi.fn(),
}));
vi.mock('../../host/libraryCommands', () => ({
  copySkillToAgents: vi.fn(),
  ingestSkillIntoLibrary: vi.fn(),
  removeFromLibrary: vi.fn(),
}));
vi.mock('../../host/appCommands', () => ({ openLocalPath: vi.fn() }));
vi.mock('../../cloud/uninstallWithReports', () => ({ uninstallWithReports: vi.fn() }));
vi.mock('../../cloud/uploadLibrarySkill', () => ({ uploadLibrarySkillToPersonalSpace: vi.fn() }));

import { addLibrarySkillDeployment, pullProjectDeployment, removeDeployment, resolveProjectDivergence } from '../../host/deploymentCommands';
import { ingestSkillIntoLibrary, removeFromLibrary } from '../../host/libraryCommands';
import { uploadLibrarySkillToPersonalSpace } from '../../cloud/uploadLibrarySkill';
import type { DeploymentOutcome, DeploymentRecord, LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { AgentInstance } from '../../host/records/scanRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { translate } from '../../i18n/translate';
import type { TextParams } from '../../i18n/translate';
import { buildDeviceRecords } from '../../skills/deviceRecords';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { suppressPrompt } from './suppressedPrompts';
import { useDeviceOperations } from './useDeviceOperations';
import type { OperationsContext } from './useDeviceOperations';

const t = (key: TextKey, params?: TextParams) => translate('en-US', key, params);

const agent = (toolType: string): AgentInstance => ({
  instanceId: `${toolType}:/h/.${toolType}`, toolType, version: null, adapter: toolType, skillDirs: [`/h/.${toolType}/skills`],
  configDir: `/h/.${toolType}`, binaryPath: null, detectionSources: [],
});
const claude = agent('claude-code');
const codex = agent('codex');

const deployment = (overrides: Partial<DeploymentRecord>): DeploymentRecord => ({
  id: 'd', librarySkillId: 'L1', targetPath: '/h/.codex/skills/notes', scope: 'agent_global', agentInstanceId: codex.instanceId,
  toolType: 'codex', projectId: null, projectRoot: null, mode: 'symlink', deployedHash: 'h', healthStatus: 'ok', fallbackReason: null,
  lastError: null, lastCheckedAt: null, createdAt: '', updatedAt: '', ...overrides,
});

const item = (id: string, folder: string, deployments: DeploymentRecord[] = []): LibrarySkillListItem => ({
  id, slug: folder, relPath: folder, title: folder, description: null, version: null, icon: null, iconBlobRef: null, iconSource: null,
  contentHash: 'c', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null, tags: [], createdAt: '',
  updatedAt: '', attribution: null, attributionWorkspaceIds: [], actionState: 'can_upload', listingSyncState: 'not_uploaded',
  source: 'local', libraryPath: `/h/.agents/skills/${folder}`, createdAtMs: null, modifiedAtMs: null, deployments,
});

const succeeded = (instanceId: string): DeploymentOutcome => ({
  targetKind: 'agent_global', targetInstanceId: instanceId, targetProjectRoot: null, deploymentId: 'new',
  targetPath: '/h/x', success: true, error: null,
});

function setup(records: DeviceSkillRecord[], agentType: string | null = null, project: string | null = null, extra: Partial<OperationsContext> = {}) {
  const showToast = vi.fn((_message: string, _kind?: string) => 0);
  const ctx: OperationsContext = {
    records, agents: [claude, codex], scanSources: [{ kind: 'project', path: '/w/app' }], project, agent: agentType,
    ownerUserId: null, personalSpaceId: null, t, showToast, refresh: vi.fn(async () => undefined), rescan: vi.fn(async () => undefined),
    reloadCatalog: vi.fn(async () => undefined), ...extra,
  };
  const hook = renderHook(() => useDeviceOperations(ctx));
  return { ...hook, ctx, showToast, toasts: () => showToast.mock.calls.map(([message, kind]) => [message, kind]) };
}

const choose = (hook: ReturnType<typeof setup>, record: DeviceSkillRecord, keys: string[]) =>
  act(() => hook.result.current.setInstall({ record, focus: 'agent', selected: new Set(keys) }));

beforeEach(() => {
  vi.mocked(pullProjectDeployment).mockReset();
  vi.mocked(resolveProjectDivergence).mockReset();
  vi.mocked(addLibrarySkillDeployment).mockReset();
  vi.mocked(removeDeployment).mockReset();
  vi.mocked(removeFromLibrary).mockReset();
});

describe('installing a library skill', () => {
  // beta's folder stands in Codex under the name notes, and in the project under notes too.
  const taken = item('L2', 'beta', [
    deployment({ id: 'b1', librarySkillId: 'L2', targetPath: '/h/.codex/skills/notes' }),
    deployment({ id: 'b2', librarySkillId: 'L2', scope: 'project', projectRoot: '/w/app', agentInstanceId: null, toolType: null, targetPath: '/w/app/.agents/skills/notes/' }),
  ]);
  const records = buildDeviceRecords([item('L1', 'notes'), taken], []);
  const notes = records[0]!;

  it.each([
    ['a tool holding another skill under the same folder name', [codex.instanceId], [codex.instanceId], []],
    ['a project holding another skill under the same folder name', ['/w/app'], [], ['/w/app']],
  ])('asks first for %s: Cancel sends nothing, Overwrite sends replaceConflicts', async (_case, keys, instanceIds, projectRoots) => {
    const hook = setup(records);
    choose(hook, notes, keys);
    await act(() => hook.result.current.confirmInstall(false));
    expect(hook.result.current.slugConflict).toBe(true);
    expect(addLibrarySkillDeployment).not.toHaveBeenCalled();

    act(() => hook.result.current.setSlugConflict(false));
    expect(addLibrarySkillDeployment).not.toHaveBeenCalled();

    vi.mocked(addLibrarySkillDeployment).mockResolvedValueOnce([succeeded('x')]);
    await act(() => hook.result.current.confirmInstall(true));
    expect(addLibrarySkillDeployment).toHaveBeenCalledTimes(1);
    expect(addLibrarySkillDeployment).toHaveBeenCalledWith({
      librarySkillId: 'L1', targetInstanceIds: instanceIds, targetProjectRoots: projectRoots, replaceConflicts: true,
    });
    expect(hook.result.current.install).toBeNull();
    expect(hook.toasts()).toEqual([['Installed notes to 1 Tool(s).', 'success']]);
  });

  it('installs straight away into a tool where the name is free', async () => {
    const hook = setup(records);
    choose(hook, notes, [claude.instanceId]);
    vi.mocked(addLibrarySkillDeployment).mockResolvedValueOnce([succeeded(claude.instanceId)]);
    await act(() => hook.result.current.confirmInstall(false));
    expect(hook.result.current.slugConflict).toBe(false);
    expect(addLibrarySkillDeployment).toHaveBeenCalledWith(expect.objectContaining({ targetInstanceIds: [claude.instanceId], replaceConflicts: false }));
  });

  it('sends one install for two quick presses', async () => {
    const hook = setup(records);
    choose(hook, notes, [claude.instanceId]);
    let answer!: (outcomes: DeploymentOutcome[]) => void;
    vi.mocked(addLibrarySkillDeployment).mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = hook.result.current.confirmInstall(false);
      second = hook.result.current.confirmInstall(false);
    });
    await act(async () => {
      answer([succeeded(claude.instanceId)]);
      await Promise.all([first, second]);
    });
    expect(addLibrarySkillDeployment).toHaveBeenCalledTimes(1);
    expect(hook.toasts()).toEqual([['Installed notes to 1 Tool(s).', 'success']]);
  });

  it.each([
    ['the whole call fails', () => vi.mocked(addLibrarySkillDeployment).mockRejectedValueOnce('无法创建目标目录 /h/.claude/skills: 权限不够'),
      [['Failed to add deployment. Please retry.', 'error']], false],
    ['one target fails', () => vi.mocked(addLibrarySkillDeployment).mockResolvedValueOnce([
      succeeded(codex.instanceId), { ...succeeded(claude.instanceId), success: false, error: '无法创建链接部署 /h/.claude/skills/notes' }]),
      [['notes partially installed: 1 succeeded, 1 failed.', 'warning'], ['Some targets failed to add the deployment. Refresh and try again.', 'error']], true],
  ])('shows a native failure text only as the fallback when %s', async (_case, answer, expected, closed) => {
    const hook = setup(buildDeviceRecords([item('L1', 'notes')], []));
    choose(hook, notes, [claude.instanceId, codex.instanceId]);
    answer();
    await act(() => hook.result.current.confirmInstall(false));
    expect(hook.toasts()).toEqual(expected);
    expect(hook.result.current.install === null).toBe(closed);
  });
});

describe('taking a tool\'s skill into the library before installing it', () => {
  const loose = buildDeviceRecords([], [{
    id: 'v1', slug: 'loose', contentHash: 'c1', directoryHash: null, name: 'loose', description: 'About loose', version: null, icon: null,
    createdAt: null, modifiedAt: null, paths: ['/h/.claude/skills/loose'], agentToolTypes: ['claude-code'], sources: ['agent'], projectRoots: [],
    observations: [{ path: '/h/.claude/skills/loose', contentHash: 'c1', directoryHash: null, agentToolType: 'claude-code' }],
  }])[0]!;
  const signedIn = { ownerUserId: 'u1', personalSpaceId: 'p1' };

  it('loads the catalogue again after the upload, before the last refresh, so the card is not taken for one the cloud lacks', async () => {
    const calls: string[] = [];
    const hook = setup([loose], null, null, {
      ...signedIn,
      refresh: vi.fn(async () => void calls.push('refresh')),
      reloadCatalog: vi.fn(async () => void calls.push('catalogue')),
    });
    vi.mocked(ingestSkillIntoLibrary).mockResolvedValueOnce({ librarySkillId: 'L9', libraryPath: '/h/.agents/skills/loose' } as never);
    let uploaded!: () => void;
    vi.mocked(uploadLibrarySkillToPersonalSpace).mockReturnValueOnce(new Promise((resolve) => (uploaded = () => resolve(undefined as never))));
    suppressPrompt('ingest-before-deploy-agent');
    act(() => hook.result.current.openInstall(loose, 'agent'));
    await vi.waitFor(() => expect(uploadLibrarySkillToPersonalSpace).toHaveBeenCalledTimes(1));
    expect(calls).toEqual(['refresh']);
    await act(async () => uploaded());
    await vi.waitFor(() => expect(calls).toEqual(['refresh', 'catalogue', 'refresh']));
    expect(uploadLibrarySkillToPersonalSpace).toHaveBeenCalledWith(expect.objectContaining({ ownerUserId: 'u1', workspaceId: 'p1', librarySkillId: 'L9' }));
    expect(hook.toasts()).toEqual([]);
  });

  it('warns when the upload fails and leaves the catalogue alone', async () => {
    const hook = setup([loose], null, null, signedIn);
    vi.mocked(ingestSkillIntoLibrary).mockResolvedValueOnce({ librarySkillId: 'L9', libraryPath: '/h/.agents/skills/loose' } as never);
    vi.mocked(uploadLibrarySkillToPersonalSpace).mockRejectedValueOnce(new Error('503'));
    suppressPrompt('ingest-before-deploy-agent');
    act(() => hook.result.current.openInstall(loose, 'agent'));
    await vi.waitFor(() => expect(hook.toasts()).toEqual([[t('deviceSkills.ingestUploadFailed'), 'warning']]));
    expect(hook.ctx.reloadCatalog).not.toHaveBeenCalled();
  });
});

describe('uninstalling a library skill', () => {
  const spread = buildDeviceRecords([
    item('L1', 'notes', [
      deployment({ id: 'c1', targetPath: '/h/.codex/skills/notes' }),
      deployment({ id: 'k1', agentInstanceId: claude.instanceId, toolType: 'claude-code', targetPath: '/h/.claude/skills/notes' }),
    ]),
  ], []);

  it('with a tool selected removes that tool\'s installation only, once for two quick presses', async () => {
    const hook = setup(spread, 'codex');
    vi.mocked(removeDeployment).mockResolvedValue(undefined as never);
    await act(async () => {
      hook.result.current.uninstall(spread[0]!);
      hook.result.current.uninstall(spread[0]!);
    });
    await vi.waitFor(() => expect(hook.toasts()).toEqual([['Removed installation of notes.', 'success']]));
    expect(removeDeployment).toHaveBeenCalledTimes(1);
    expect(removeDeployment).toHaveBeenCalledWith({ librarySkillId: 'L1', deploymentId: 'c1' });
    expect(removeFromLibrary).not.toHaveBeenCalled();
  });

  it('without a tool asks first, and a failure of the removal keeps the prompt and shows the fallback', async () => {
    const hook = setup(spread);
    act(() => hook.result.current.uninstall(spread[0]!));
    expect(hook.result.current.removeLibrary).toBe(spread[0]);
    expect(removeFromLibrary).not.toHaveBeenCalled();
    vi.mocked(removeFromLibrary).mockRejectedValueOnce('删除库目录失败 /h/.agents/skills/notes: 设备忙');
    await act(() => hook.result.current.confirmRemoveLibrary());
    expect(hook.toasts()).toEqual([['Failed to delete the skill from this device. Please retry.', 'error']]);
    expect(hook.result.current.removeLibrary).toBe(spread[0]);
  });
});

describe('project copies', () => {
  const copies = buildDeviceRecords([
    item('L1', 'notes', [
      deployment({ id: 'p1', scope: 'project', projectRoot: '/w/app', agentInstanceId: null, toolType: null, mode: 'copy', healthStatus: 'diverged', targetPath: '/w/app/.agents/skills/notes' }),
    ]),
  ], []);

  it('resolves a divergence for the selected project and closes only on success', async () => {
    const hook = setup(copies, null, '/w/app');
    act(() => hook.result.current.startResolveProject(copies[0]!));
    vi.mocked(resolveProjectDivergence).mockRejectedValueOnce('当前项目状态不是分叉，无需三选一: ok');
    await act(() => hook.result.current.confirmResolveProject('keep_both'));
    expect(hook.result.current.projectConflict).not.toBeNull();
    vi.mocked(resolveProjectDivergence).mockResolvedValueOnce(undefined as never);
    await act(() => hook.result.current.confirmResolveProject('keep_both'));
    expect(resolveProjectDivergence).toHaveBeenLastCalledWith({ librarySkillId: 'L1', projectRoot: '/w/app', action: 'keep_both' });
    expect(hook.result.current.projectConflict).toBeNull();
    expect(hook.toasts()).toEqual([
      ['Failed to resolve the project conflict. Please retry.', 'error'],
      ['Resolved the project conflict for notes.', 'success'],
    ]);
  });

  it('pulls a modified copy back, and sends nothing for a project without a copy', async () => {
    const elsewhere = setup(copies, null, '/w/other');
    await act(() => elsewhere.result.current.pullProject(copies[0]!));
    expect(pullProjectDeployment).not.toHaveBeenCalled();
    const hook = setup(copies, null, '/w/app');
    vi.mocked(pullProjectDeployment).mockResolvedValueOnce(undefined as never);
    await act(() => hook.result.current.pullProject(copies[0]!));
    expect(pullProjectDeployment).toHaveBeenCalledWith({ librarySkillId: 'L1', projectRoot: '/w/app' });
    expect(hook.toasts()).toEqual([['Pulled notes back to this device.', 'success']]);
  });
});
