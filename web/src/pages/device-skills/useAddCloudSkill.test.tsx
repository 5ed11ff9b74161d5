// Adding a cloud skill from the device page with the cloud install stubbed: where an add goes in
// each scope, one target installs at once and several ask with the first preselected, a second
// add while one runs is ignored, a name collision asks before overwriting, and every ending has
// its toast.
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/installCloudSkill', async (original) => ({
  ...(await original<typeof import('../../cloud/installCloudSkill')>()),
  installCloudSkill: vi.fn(),
}));

import { type CloudInstallRequest, installCloudSkill } from '../../cloud/installCloudSkill';
import type { CloudSkill, CloudSkillVersion, CloudWorkspace } from '../../cloud/records';
import type { AddSkillItem } from '../../dialogs/add-skill/addSkillItems';
import type { AgentInstance } from '../../host/records/scanRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { translate } from '../../i18n/translate';
import type { TextParams } from '../../i18n/translate';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { type AddCloudSkillContext, addTargetsOf, useAddCloudSkill } from './useAddCloudSkill';

const install = vi.mocked(installCloudSkill);
const t = (key: TextKey, params?: TextParams) => translate('en-US', key, params);
const agent = (toolType: string): AgentInstance => ({
  instanceId: `${toolType}:1`, toolType, version: null, adapter: toolType, skillDirs: [`/h/.${toolType}/skills`], configDir: null,
  binaryPath: null, detectionSources: [],
});
const claude = agent('claude-code');
const codex = agent('codex');
const workspaces = [{ id: 'p', workspaceType: 'personal', name: 'me' }, { id: 't', workspaceType: 'team', name: 'Design' }] as CloudWorkspace[];
const cloudSkill = (id: string, workspaceId: string) =>
  ({ id, workspaceId, name: id, slug: id.toLowerCase(), description: null, icon: null, tags: [], lifecycleStatus: 'active', updatedAt: '2024-01-01T00:00:00Z' }) as unknown as CloudSkill;
const version = { id: 'v1', versionNo: '1.0.0', contentHash: 'h', manifest: { rootPath: '', files: [] } } as unknown as CloudSkillVersion;
const item = (id: string, workspaceId = 'p'): AddSkillItem => ({ skill: cloudSkill(id, workspaceId), latestVersion: version, installations: [], workspaceId, installed: false });

const toasts: [string, string | undefined][] = [];
const rescan = vi.fn(async () => undefined);
const refresh = vi.fn();
const refreshCatalog = vi.fn(async () => undefined);
const reloadWorkspaces = vi.fn(async () => undefined);

function context(overrides: Partial<AddCloudSkillContext> = {}): AddCloudSkillContext {
  return {
    ownerUserId: 'u1', workspaces,
    catalog: {
      cloudSkills: [cloudSkill('Notes', 'p'), cloudSkill('Team', 't')], latestVersionsByCloudSkillId: new Map([['Notes', version]]),
      installationsByCloudSkillId: new Map(), reconciliationReady: true, failedWorkspaces: new Map(), refresh: refreshCatalog,
    },
    workspacesLoading: false, workspacesError: null, reloadWorkspaces,
    recordsInScope: [{ library: { cloudSkillId: 'Team' } } as unknown as DeviceSkillRecord],
    targetAgents: [claude, codex], project: null, agent: null, t,
    showToast: (message, kind) => toasts.push([message, kind]), rescan, refresh, ...overrides,
  };
}

const succeeded = (request: CloudInstallRequest) => request.targets.map((target) => ({ target, success: true }));

beforeEach(() => {
  toasts.length = 0;
  install.mockReset();
  rescan.mockClear();
  refresh.mockClear();
  refreshCatalog.mockClear();
  reloadWorkspaces.mockClear();
});

describe('where an added skill goes', () => {
  it.each([
    { name: 'every tool in the global scope', scope: { project: null, agent: null }, want: ['claude-code:1', 'codex:1'] },
    { name: 'the selected tool', scope: { project: null, agent: 'codex' }, want: ['codex:1'] },
    { name: 'the selected project only', scope: { project: '/work/app', agent: null }, want: ['/work/app'] },
  ])('$name', ({ scope, want }) => {
    expect(addTargetsOf({ targetAgents: [claude, codex], ...scope }).map((target) => target.key)).toEqual(want);
  });
});

describe('adding a cloud skill', () => {
  it('offers the personal space first and marks the skills already linked on this device', () => {
    const { result } = renderHook(() => useAddCloudSkill(context()));
    expect(result.current.tabs.map((tab) => tab.label)).toEqual(['Personal Space', 'Design']);
    expect(result.current.items.map((i) => [i.skill.id, i.installed])).toEqual([['Notes', false]]);
    act(() => result.current.setTab('t'));
    expect(result.current.items.map((i) => [i.skill.id, i.installed])).toEqual([['Team', true]]);
  });

  it('installs at once into the only target, ignores a second add meanwhile, then rescans and toasts', async () => {
    let finish: () => void = () => undefined;
    install.mockImplementationOnce((request) => new Promise((resolve) => (finish = () => resolve(succeeded(request)))));
    const { result } = renderHook(() => useAddCloudSkill(context({ agent: 'codex' })));
    act(() => result.current.add(item('Notes')));
    await waitFor(() => expect(result.current.busySkillId).toBe('Notes'));
    act(() => result.current.add(item('Other')));
    await act(async () => finish());
    await waitFor(() => expect(toasts).toEqual([['Notes added.', 'success']]));
    expect(install).toHaveBeenCalledOnce();
    expect(install.mock.calls[0]![0]).toMatchObject({ workspaceId: 'p', workspaceType: 'personal', skillSlug: 'notes', confirmOverwrite: false });
    expect(install.mock.calls[0]![0].targets.map((target) => target.key)).toEqual(['codex:1']);
    expect(rescan).toHaveBeenCalledOnce();
    expect(refresh).toHaveBeenCalledOnce();
  });

  it('asks for the tools when there are several, the first preselected, and installs on the chosen ones', async () => {
    install.mockImplementation(async (request) => succeeded(request));
    const { result } = renderHook(() => useAddCloudSkill(context()));
    act(() => result.current.add(item('Team', 't')));
    expect([...(result.current.choice?.selected ?? [])]).toEqual(['claude-code:1']);
    expect(install).not.toHaveBeenCalled();
    act(() => result.current.add(item('Notes')));
    expect(result.current.choice?.item.skill.id).toBe('Team');
    act(() => result.current.toggleChoice('codex:1', true));
    act(() => result.current.toggleChoice('elsewhere', true));
    act(() => result.current.confirmChoice());
    await waitFor(() => expect(toasts).toEqual([['Team added.', 'success']]));
    expect(install.mock.calls[0]![0]).toMatchObject({ workspaceId: 't', workspaceType: 'team' });
    expect(install.mock.calls[0]![0].targets.map((target) => target.key)).toEqual(['claude-code:1', 'codex:1']);
  });

  it.each([
    { name: 'no tool', ctx: { targetAgents: [] }, add: item('Notes'), want: ['No installable Tool detected. Scan first.', 'warning'] },
    { name: 'a space the user is not in', ctx: {}, add: item('Gone', 'x'), want: ['Sign in to add Skills from cloud spaces', 'warning'] },
  ])('warns and sends nothing for $name', ({ ctx, add, want }) => {
    const { result } = renderHook(() => useAddCloudSkill(context(ctx)));
    act(() => result.current.add(add));
    expect(toasts).toEqual([want]);
    expect(install).not.toHaveBeenCalled();
  });

  it('asks before overwriting a colliding skill and repeats the install with overwrite', async () => {
    install.mockImplementationOnce(async (request) => request.targets.map((target) => ({ target, success: false, error: new Error('install-collision:lib-2') })));
    install.mockImplementationOnce(async (request) => succeeded(request));
    const { result } = renderHook(() => useAddCloudSkill(context({ agent: 'codex' })));
    act(() => result.current.add(item('Notes')));
    await waitFor(() => expect(result.current.conflict?.item.skill.id).toBe('Notes'));
    expect(toasts).toEqual([]);
    expect(rescan).not.toHaveBeenCalled();
    act(() => result.current.confirmOverwrite());
    await waitFor(() => expect(toasts).toEqual([['Notes added.', 'success']]));
    expect(install.mock.calls.map(([request]) => request.confirmOverwrite)).toEqual([false, true]);
    expect(result.current.conflict).toBeNull();
  });

  it.each([
    {
      name: 'some tools failed',
      results: (r: CloudInstallRequest) => [{ target: r.targets[0]!, success: true }, { target: r.targets[1]!, success: false, error: new Error('x') }],
      want: [['Notes: added to 1 Tool(s), 1 failed.', 'warning']],
      rescans: 1,
    },
    {
      name: 'every tool failed with its own text',
      results: (r: CloudInstallRequest) => r.targets.map((target) => ({ target, success: false, error: new Error('目标部署失败') })),
      want: [['目标部署失败', 'error']],
      rescans: 0,
    },
    {
      name: 'a plain native text is never shown',
      results: (r: CloudInstallRequest) => r.targets.map((target) => ({ target, success: false, error: '/home/u/.codex/skills: denied' as unknown as Error })),
      want: [['Failed to add the Skill. Please retry.', 'error']],
      rescans: 0,
    },
  ])('toasts when $name', async ({ results, want, rescans }) => {
    install.mockImplementationOnce(async (request) => results(request));
    const { result } = renderHook(() => useAddCloudSkill(context()));
    act(() => result.current.add(item('Notes')));
    act(() => result.current.toggleChoice('codex:1', true));
    act(() => result.current.confirmChoice());
    await waitFor(() => expect(toasts).toEqual(want));
    expect(rescan).toHaveBeenCalledTimes(rescans);
  });
});

describe('while the catalogue cannot be had', () => {
  const offline = new Error('Service unavailable');
  const catalogWith = (fields: Partial<AddCloudSkillContext['catalog']>) => ({ ...context().catalog, ...fields });

  it('shows the failed space with a retry that reloads the catalogue, not "Loading" for ever', async () => {
    const catalog = catalogWith({ cloudSkills: [], reconciliationReady: false, failedWorkspaces: new Map([['p', offline]]) });
    const { result } = renderHook(() => useAddCloudSkill(context({ catalog })));
    expect(result.current).toMatchObject({ loading: false, failure: 'Service unavailable', items: [] });
    let finish = () => {};
    refreshCatalog.mockImplementationOnce(() => new Promise<undefined>((resolve) => (finish = () => resolve(undefined))));
    act(() => result.current.retry());
    expect(result.current).toMatchObject({ loading: true, failure: null });
    expect(refreshCatalog).toHaveBeenCalledOnce();
    expect(reloadWorkspaces).not.toHaveBeenCalled();
    await act(async () => finish());
    expect(result.current.failure).toBe('Service unavailable');
  });

  it('without any space listed, shows why the list of spaces failed and retries that list', async () => {
    const catalog = catalogWith({ cloudSkills: [], reconciliationReady: false });
    const { result } = renderHook(() => useAddCloudSkill(context({ workspaces: [], catalog, workspacesError: 'Service unavailable' })));
    expect(result.current).toMatchObject({ tabs: [], loading: false, failure: 'Service unavailable' });
    await act(async () => result.current.retry());
    expect(reloadWorkspaces).toHaveBeenCalledOnce();
    expect(refreshCatalog).not.toHaveBeenCalled();
  });

  it('a network failure reads as the translated network text', () => {
    const catalog = catalogWith({ reconciliationReady: false, failedWorkspaces: new Map([['p', new TypeError('Failed to fetch')]]) });
    const { result } = renderHook(() => useAddCloudSkill(context({ catalog })));
    expect(result.current.failure).toBe(t('errors.network'));
  });
});
