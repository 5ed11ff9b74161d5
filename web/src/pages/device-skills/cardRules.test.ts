import { describe, expect, it } from 'vitest';

import type { DeploymentRecord, LibrarySkillListItem } from '../../host/records/libraryRecords';
import { libraryRecordOf, scannedRecordOf } from '../../skills/deviceRecords';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import type { SkillView } from '../../skills/skillViews';
import { cardActionOf, cardMenuOf, categoryOf, recordsInScope } from './cardRules';
import type { CardContext } from './cardRules';

function deployment(overrides: Partial<DeploymentRecord>): DeploymentRecord {
  return {
    id: 'd1', librarySkillId: 'L1', targetPath: '/h/.claude/skills/notes', scope: 'agent_global', agentInstanceId: 'claude',
    toolType: 'claude-code', projectId: null, projectRoot: null, mode: 'symlink', deployedHash: 'c1', healthStatus: 'healthy',
    fallbackReason: null, lastError: null, lastCheckedAt: null, createdAt: '', updatedAt: '', ...overrides,
  };
}

function item(overrides: Partial<LibrarySkillListItem> = {}): LibrarySkillListItem {
  return {
    id: 'L1', slug: 'notes', relPath: 'notes', title: 'Notes', description: null, version: null, icon: null, iconBlobRef: null,
    iconSource: null, contentHash: 'c1', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null,
    tags: [], createdAt: '2024-01-01T00:00:00Z', updatedAt: '2024-01-01T00:00:00Z', attribution: null, attributionWorkspaceIds: [],
    actionState: 'can_upload', listingSyncState: 'not_uploaded', source: 'local', libraryPath: '/h/.agents/skills/notes',
    createdAtMs: null, modifiedAtMs: null, deployments: [], ...overrides,
  };
}

const linked = (overrides: Partial<LibrarySkillListItem>) =>
  item({
    source: 'personal',
    attribution: {
      ownerUserId: 'u', cloudSkillId: 'C1', workspaceId: 'W1', workspaceType: 'personal', baseVersion: 'v1', baseHash: 'c1',
      latestCloudVersion: 'v1', latestCloudHash: 'c1',
    },
    ...overrides,
  });

const projectCopy = (healthStatus: string) =>
  deployment({ id: 'p1', scope: 'project', projectRoot: '/w/app', targetPath: '/w/app/.agents/skills/notes', toolType: null, agentInstanceId: null, healthStatus, mode: 'copy' });

function view(overrides: Partial<SkillView> = {}): SkillView {
  return {
    id: 'global::notes', slug: 'notes', contentHash: 'c1', directoryHash: null, name: 'Notes', description: null, version: null,
    icon: null, createdAt: null, modifiedAt: null, paths: ['/h/.codex/skills/notes'],
    observations: [{ path: '/h/.codex/skills/notes', contentHash: 'c1', directoryHash: null, agentToolType: 'codex' }],
    agentToolTypes: ['codex'], sources: ['tool_installed'], projectRoots: [], ...overrides,
  };
}

const ctx = (overrides: Partial<CardContext> = {}): CardContext => ({
  project: null, agent: null, signedIn: true, teamViewer: false, canPublishTeam: false, canPublishCircle: false, ...overrides,
});

describe('card action', () => {
  const cases: [string, DeviceSkillRecord, Partial<CardContext>, string | null, string?][] = [
    ['uploading row', libraryRecordOf(item()), { rowOperation: 'uploading' }, 'deviceSkills.uploading', 'primary'],
    ['updating row', libraryRecordOf(item()), { rowOperation: 'updating' }, 'deviceSkills.updating', 'success'],
    ['failed row retries', libraryRecordOf(item()), { rowOperation: 'retryable_error' }, 'deviceSkills.retry', 'danger'],
    ['modified project copy', libraryRecordOf(linked({ actionState: 'idle', deployments: [projectCopy('locally_modified')] })), { project: '/w/app' }, 'deviceSkills.submitProject', 'submit'],
    ['modified copy of another project', libraryRecordOf(linked({ actionState: 'idle', deployments: [projectCopy('locally_modified')] })), { project: '/w/web' }, null],
    ['team viewer, modified copy', libraryRecordOf(linked({ actionState: 'idle', deployments: [projectCopy('locally_modified')] })), { project: '/w/app', teamViewer: true }, null],
    ['local skill uploads', libraryRecordOf(item()), {}, 'deviceSkills.upload', 'primary'],
    ['local skill signed out still uploads', scannedRecordOf(view()), { signedIn: false }, 'deviceSkills.upload', 'primary'],
    ['changed cloud skill submits', libraryRecordOf(linked({ actionState: 'can_upload' })), {}, 'deviceSkills.reupload', 'submit'],
    ['changed cloud skill signed out', libraryRecordOf(linked({ actionState: 'can_upload' })), { signedIn: false }, null],
    ['changed cloud skill, team viewer', libraryRecordOf(linked({ actionState: 'can_upload' })), { teamViewer: true }, null],
    ['update', libraryRecordOf(linked({ actionState: 'can_update' })), {}, 'deviceSkills.update', 'success'],
    ['conflict', libraryRecordOf(linked({ actionState: 'conflict' })), {}, 'deviceSkills.conflict', 'warning'],
    ['conflict for a team viewer updates', libraryRecordOf(linked({ actionState: 'conflict' })), { teamViewer: true }, 'deviceSkills.update', 'warning'],
    ['stale listing in the library view', libraryRecordOf(linked({ actionState: 'idle', listingSyncState: 'stale' })), {}, 'deviceSkills.reupload', 'submit'],
    ['stale listing with a tool selected', libraryRecordOf(linked({ actionState: 'idle', listingSyncState: 'stale' })), { agent: 'codex' }, null],
    ['stale listing signed out', libraryRecordOf(linked({ actionState: 'idle', listingSyncState: 'stale' })), { signedIn: false }, null],
    ['idle', libraryRecordOf(linked({ actionState: 'idle' })), {}, null],
  ];
  it.each(cases)('%s', (_name, record, context, label, tone) => {
    const action = cardActionOf(record, ctx(context));
    expect(action?.label ?? null).toBe(label);
    if (tone !== undefined) expect(action?.tone).toBe(tone);
  });
});

describe('card menu', () => {
  const ids = (record: DeviceSkillRecord, context: Partial<CardContext>) => cardMenuOf(record, ctx(context)).map((e) => e.id);
  it('library view: folder, details, share, edit, installs, uninstall', () => {
    expect(ids(libraryRecordOf(item()), {})).toEqual([
      'open_folder', 'view_details', 'share', 'edit_display_info', 'install_agents', 'install_project', 'uninstall',
    ]);
  });
  it('a tool: the tool folder, no share or edit; publishing only for unlinked skills with a folder', () => {
    expect(ids(scannedRecordOf(view()), { agent: 'codex', canPublishTeam: true, canPublishCircle: true })).toEqual([
      'open_folder', 'view_details', 'install_agents', 'install_project', 'publish_team', 'publish_circle', 'uninstall',
    ]);
    expect(ids(scannedRecordOf(view()), { agent: 'cursor' })).not.toContain('open_folder');
    expect(ids(libraryRecordOf(linked({})), { canPublishTeam: true })).not.toContain('publish_team');
  });
  it.each([
    ['diverged', ['resolve_project_conflict']],
    ['target_missing', ['reinstall_project']],
    ['healthy', []],
  ])('project scope, %s copy', (health, extra) => {
    const menu = cardMenuOf(libraryRecordOf(item({ deployments: [projectCopy(health)] })), ctx({ project: '/w/app' }));
    expect(menu.map((e) => e.id)).toEqual(['open_folder', ...extra, 'view_details', 'install_agents', 'install_project', 'unlink_project']);
    expect(menu.at(-1)).toMatchObject({ danger: true, separator: true });
  });
  it.each([
    ['the library view', {}, true],
    ['the tool whose link was replaced', { agent: 'claude-code' }, true],
    ['another tool', { agent: 'codex' }, false],
    ['a project', { project: '/w/app' }, false],
  ])('offers to settle a replaced link in %s', (_case, context, offered) => {
    const replaced = libraryRecordOf(item({
      deployments: [deployment({ healthStatus: 'link_replaced' }), deployment({ id: 'd2', toolType: 'codex', agentInstanceId: 'codex', targetPath: '/h/.codex/skills/notes' })],
    }));
    const menu = cardMenuOf(replaced, ctx(context));
    expect(menu.some((e) => e.id === 'resolve_link_replaced')).toBe(offered);
    expect(ids(libraryRecordOf(item({ deployments: [deployment({})] })), context)).not.toContain('resolve_link_replaced');
  });
  it('a scanned project skill uninstalls', () => {
    expect(ids(scannedRecordOf(view({ projectRoots: ['/w/app'] })), { project: '/w/app' }).at(-1)).toBe('uninstall');
  });
});

describe('categories and scope', () => {
  it('sorts records into categories', () => {
    const team = (workspaceId: string) => libraryRecordOf(linked({ source: 'team', attribution: { ...linked({}).attribution!, workspaceId } }));
    const teams = new Set(['T1']);
    expect([libraryRecordOf(item()), libraryRecordOf(linked({})), team('T1'), team('gone')].map((r) => categoryOf(r, teams))).toEqual([
      'local', 'personal', 'team:T1', 'team:',
    ]);
  });
  it('library view holds library records; a tool its global records; a project its records; newest first, then name', () => {
    const lib = libraryRecordOf(item({ title: 'Zeta', deployments: [deployment({ toolType: 'codex', targetPath: '/h/.codex/skills/z' })] }));
    const older = scannedRecordOf(view({ name: 'Beta' }));
    const newer = scannedRecordOf(view({ id: 'a', name: 'Alpha', observations: [{ path: '/n', contentHash: 'c1', directoryHash: null, agentToolType: 'codex' }], paths: ['/n'] }));
    const tie = scannedRecordOf(view({ id: 'b', name: 'Alpha2' }));
    const proj = scannedRecordOf(view({ id: 'p', sources: ['project'], projectRoots: ['/w/app'] }));
    const all = [lib, older, newer, tie, proj];
    const seen = { '/n': 5 };
    expect(recordsInScope(all, { project: null, agent: null }, seen)).toEqual([lib]);
    expect(recordsInScope(all, { project: null, agent: 'codex' }, seen).map((r) => r.skill.name)).toEqual(['Alpha', 'Alpha2', 'Beta', 'Zeta']);
    expect(recordsInScope(all, { project: '/w/app', agent: null }, seen)).toEqual([proj]);
  });
});
