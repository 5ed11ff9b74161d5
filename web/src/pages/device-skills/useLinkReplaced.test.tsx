// Settling a replaced tool link from the device page: the installation the card stands for, the
// library version offered first, each choice sent as it is and told back (with the kept place for
// "keep both"), and a refusal shown through the fallback with the question still open.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/deploymentCommands', () => ({ resolveLibraryLinkReplaced: vi.fn() }));

import { resolveLibraryLinkReplaced } from '../../host/deploymentCommands';
import type { DeploymentRecord, LibrarySkillListItem, LinkReplacedAction } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { translate } from '../../i18n/translate';
import type { TextParams } from '../../i18n/translate';
import { libraryRecordOf } from '../../skills/deviceRecords';
import { useLinkReplaced } from './useLinkReplaced';

const t = (key: TextKey, params?: TextParams) => translate('en-US', key, params);

const deployment = (id: string, toolType: string, healthStatus: string): DeploymentRecord => ({
  id, librarySkillId: 'L1', targetPath: `/h/.${toolType}/skills/notes`, scope: 'agent_global', agentInstanceId: toolType, toolType,
  projectId: null, projectRoot: null, mode: 'symlink', deployedHash: 'c', healthStatus, fallbackReason: null, lastError: null,
  lastCheckedAt: null, createdAt: '', updatedAt: '',
});

const item: LibrarySkillListItem = {
  id: 'L1', slug: 'notes', relPath: 'notes', title: 'notes', description: null, version: null, icon: null, iconBlobRef: null, iconSource: null,
  contentHash: 'c', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null, tags: [], createdAt: '', updatedAt: '',
  attribution: null, attributionWorkspaceIds: [], actionState: 'can_upload', listingSyncState: 'not_uploaded', source: 'local',
  libraryPath: '/h/.agents/skills/notes', createdAtMs: null, modifiedAtMs: null,
  deployments: [deployment('ok', 'codex', 'healthy'), deployment('gone', 'claude', 'link_replaced')],
};
const record = libraryRecordOf(item);

function setup(agent: string | null = null) {
  const showToast = vi.fn((_message: string, _kind?: string) => 0);
  const calls: string[] = [];
  const ctx = {
    scope: { project: null, agent }, t, showToast,
    refresh: vi.fn(async () => void calls.push('refresh')),
    rescan: vi.fn(async () => void calls.push('rescan')),
  };
  const hook = renderHook(() => useLinkReplaced(ctx));
  return { hook, calls, toasts: () => showToast.mock.calls.map(([message, kind]) => [message, kind]) };
}

beforeEach(() => vi.mocked(resolveLibraryLinkReplaced).mockReset());

describe('settling a replaced link', () => {
  it.each<[LinkReplacedAction, string | null, string]>([
    ['use_library', null, 'Restored the library version of notes.'],
    ['keep_target', '/h/.claude/skills/notes', 'Kept the replacement of notes.'],
    ['keep_both', '/h/.claude/skills/.velmor-link-replaced-1-notes', 'Kept both versions of notes. /h/.claude/skills/.velmor-link-replaced-1-notes'],
  ])('%s: sends the replaced installation, refreshes, rescans and says what happened', async (action, preservedPath, message) => {
    const { hook, calls, toasts } = setup();
    act(() => hook.result.current.start(record));
    expect(hook.result.current.dialog.pending).toEqual({ name: 'notes', targetPath: '/h/.claude/skills/notes', action: 'use_library' });
    act(() => hook.result.current.choose(action));
    vi.mocked(resolveLibraryLinkReplaced).mockResolvedValueOnce({
      deploymentId: 'gone', targetPath: '/h/.claude/skills/notes', action, preservedPath, deploymentRemoved: action === 'keep_target',
    });
    await act(() => hook.result.current.confirm());
    expect(resolveLibraryLinkReplaced).toHaveBeenCalledExactlyOnceWith({ librarySkillId: 'L1', deploymentId: 'gone', action });
    expect(calls).toEqual(['refresh', 'rescan']);
    expect(hook.result.current.pending).toBeNull();
    expect(toasts()).toEqual([[message, 'success']]);
  });

  it('keeps the question open on a refusal and shows the fallback text', async () => {
    const { hook, toasts } = setup('claude');
    act(() => hook.result.current.start(record));
    vi.mocked(resolveLibraryLinkReplaced).mockRejectedValueOnce('部署目标不是被替换的链接: /h/.claude/skills/notes');
    await act(() => hook.result.current.confirm());
    expect(hook.result.current.pending?.deployment.id).toBe('gone');
    expect(toasts()).toEqual([['Failed to resolve the replaced symlink. Please retry.', 'error']]);
  });

  it('asks nothing for a card of a tool whose link stands', () => {
    const { hook } = setup('codex');
    act(() => hook.result.current.start(record));
    expect(hook.result.current.pending).toBeNull();
  });
});
