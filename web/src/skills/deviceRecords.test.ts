import { describe, expect, it } from 'vitest';

import type { DeploymentRecord, LibrarySkillListItem } from '../host/records/libraryRecords';
import { buildDeviceRecords, chooseIconRef, isCloudMissing, listKeyOf, localPathOf, recordDates } from './deviceRecords';
import type { SkillView } from './skillViews';

const deployment = (overrides: Partial<DeploymentRecord>): DeploymentRecord => ({
  id: 'd', librarySkillId: 'L1', targetPath: '/h/.claude/skills/notes', scope: 'agent_global', agentInstanceId: 'i', toolType: 'claude-code',
  projectId: null, projectRoot: null, mode: 'symlink', deployedHash: 'h', healthStatus: 'healthy', fallbackReason: null, lastError: null,
  lastCheckedAt: null, createdAt: '', updatedAt: '', ...overrides,
});

const item = (overrides: Partial<LibrarySkillListItem>): LibrarySkillListItem => ({
  id: 'L1', slug: 'notes', relPath: 'team/notes', title: 'Notes', description: null, version: '1.0.0', icon: null, iconBlobRef: null,
  iconSource: null, contentHash: 'c', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null, tags: [],
  createdAt: 'c-at', updatedAt: 'u-at', attribution: null, attributionWorkspaceIds: [], actionState: 'idle', listingSyncState: 'synced',
  source: 'local', libraryPath: '/h/.agents/skills/notes', createdAtMs: null, modifiedAtMs: null, deployments: [], ...overrides,
});

const view = (id: string, paths: string[], tool = 'codex'): SkillView => ({
  id, slug: id, contentHash: null, directoryHash: null, name: id, description: null, version: null, icon: null, createdAt: null,
  modifiedAt: null, paths, observations: paths.map((path) => ({ path, contentHash: null, directoryHash: null, agentToolType: tool })),
  agentToolTypes: [tool], sources: ['tool_installed'], projectRoots: [],
});

describe('device records', () => {
  it('library records first, from deployments; scanned views one deployed folder drops', () => {
    const records = buildDeviceRecords(
      [
        item({ deployments: [deployment({}), deployment({ id: 'p', scope: 'project', projectRoot: '/w', toolType: null, targetPath: '/w/.agents/skills/notes' })] }),
        item({ id: 'L2', relPath: '', deployments: [] }),
      ],
      [view('covered', ['/h/.claude/skills/notes', '/h/.codex/skills/notes']), view('free', ['/h/.codex/skills/free'])],
    );
    expect(records.map((r) => [r.skill.id, r.skill.sources, r.skill.agentToolTypes, r.skill.projectRoots, r.pathStates.map((p) => p.status)])).toEqual([
      ['library:L1', ['tool_installed', 'project'], ['claude-code'], ['/w'], ['managed', 'managed']],
      ['library:L2', [], [], [], []],
      ['free', ['tool_installed'], ['codex'], [], ['local_only']],
    ]);
    expect(records.map(listKeyOf)).toEqual(['notes', 'notes', 'free']);
    expect(records[2]).toMatchObject({ source: 'local', actionState: 'can_upload' });
  });

  it('the version of a linked skill is the latest cloud version', () => {
    const linked = item({ attribution: { ownerUserId: 'u', cloudSkillId: 'C', workspaceId: 'W', workspaceType: 'personal', baseVersion: 'v', baseHash: 'c', latestCloudVersion: 'v', latestCloudHash: 'c' } });
    const latest = { id: 'v2', versionNo: '2.0.0', createdAt: 'x' } as never;
    const [record] = buildDeviceRecords([linked], [], { latestVersions: new Map([['C', latest]]), installations: new Map() });
    expect(record?.skill.version).toBe('2.0.0');
    expect(record?.latestVersion).toBe(latest);
    const catalog = { ready: true, workspaceIds: new Set(['W']), cloudSkills: [{ id: 'C', workspaceId: 'W' }] };
    expect(isCloudMissing(record!, catalog)).toBe(false);
    expect(isCloudMissing(record!, { ...catalog, cloudSkills: [] })).toBe(true);
    expect(isCloudMissing(record!, { ...catalog, cloudSkills: [], ready: false })).toBe(false);
    expect(isCloudMissing(record!, { ...catalog, cloudSkills: [], workspaceIds: new Set() })).toBe(false);
  });

  it.each([
    ['blob:x', 'own', 'own'],
    ['blob:x', null, 'blob:x'],
    ['cloud.png', 'own', 'cloud.png'],
    [null, 'own', 'own'],
    [null, null, null],
  ])('icon choice with cloud %s and own %s', (cloud, own, expected) => {
    expect(chooseIconRef(own, cloud)).toBe(expected);
  });

  it('local paths and dates', () => {
    const v = { ...view('v', ['/a', '/b']), contentHash: 'h2' };
    v.observations = [
      { path: '/a', contentHash: 'h1', directoryHash: null, agentToolType: 'codex' },
      { path: '/b', contentHash: 'h2', directoryHash: null, agentToolType: 'cursor' },
    ];
    expect([localPathOf(v), localPathOf(v, 'codex'), localPathOf(v, 'gemini-cli')]).toEqual(['/b', '/a', null]);
    const [record] = buildDeviceRecords([item({})], []);
    expect(recordDates(record!, 7)).toEqual({ kind: 'modified', value: 'u-at' });
    const [scanned] = buildDeviceRecords([], [view('s', ['/s'])]);
    expect(recordDates(scanned!, 7)).toEqual({ kind: 'created', value: 7 });
    expect(recordDates(scanned!, undefined)).toBeNull();
  });
});
