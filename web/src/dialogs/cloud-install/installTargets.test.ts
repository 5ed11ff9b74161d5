// The install targets of this computer: which agent tools are offered and in which order, the
// per-folder options the team page shows, and what an install actually sends.
import { describe, expect, it } from 'vitest';

import type { DeploymentRecord } from '../../host/records/libraryRecords';
import type { AgentInstance } from '../../host/records/scanRecords';
import { agentInstallTargets, installedTargetKeys, installTargetOptions, targetsToInstall } from './installTargets';

const agent = (instanceId: string, toolType: string, skillDirs: string[]): AgentInstance => ({
  instanceId, toolType, version: null, adapter: toolType, skillDirs, configDir: null, binaryPath: null, detectionSources: [],
});
const codex = agent('codex:1', 'codex', ['/h/.codex/skills', '/h/.codex/more']);
const claude = agent('claude:1', 'claude-code', ['/h/.claude/skills']);
const bare = agent('cursor:1', 'cursor', []);
const deployed = (agentInstanceId: string | null) => ({ agentInstanceId }) as DeploymentRecord;

describe('agent install targets', () => {
  it.each([
    { name: 'one per instance with its first folder, sorted by display name', perFolder: false, want: [['claude:1', '/h/.claude/skills'], ['codex:1', '/h/.codex/skills']] },
    {
      name: 'one per (instance, folder) pair',
      perFolder: true,
      want: [['claude:1\u0000/h/.claude/skills', '/h/.claude/skills'], ['codex:1\u0000/h/.codex/skills', '/h/.codex/skills'], ['codex:1\u0000/h/.codex/more', '/h/.codex/more']],
    },
  ])('$name; tools without a skill folder are left out', ({ perFolder, want }) => {
    const targets = agentInstallTargets([codex, bare, claude], perFolder);
    expect(targets.map((t) => [t.key, t.root])).toEqual(want);
  });

  it('marks every option of an instance the library skill already deploys to', () => {
    const targets = agentInstallTargets([codex, claude], true);
    const installed = installedTargetKeys(targets, [deployed('codex:1'), deployed(null)]);
    expect([...installed].sort()).toEqual(['codex:1\u0000/h/.codex/more', 'codex:1\u0000/h/.codex/skills']);
    const options = installTargetOptions(targets, installed, 'Already installed', true);
    expect(options.map((o) => [o.sublabel, o.disabled, o.disabledReason])).toEqual([
      ['/h/.claude/skills', false, undefined],
      ['/h/.codex/skills', true, 'Already installed'],
      ['/h/.codex/more', true, 'Already installed'],
    ]);
    expect(installTargetOptions(targets, installed, 'x', false).every((o) => o.sublabel === undefined)).toBe(true);
  });

  it.each([
    { name: 'two folders of one instance install once', selected: ['codex:1\u0000/h/.codex/skills', 'codex:1\u0000/h/.codex/more'], installed: [], want: ['codex:1'] },
    { name: 'installed targets are never sent', selected: ['claude:1\u0000/h/.claude/skills', 'codex:1\u0000/h/.codex/more'], installed: ['claude:1\u0000/h/.claude/skills'], want: ['codex:1'] },
    { name: 'keys no longer offered are dropped', selected: ['gone:1', 'claude:1\u0000/h/.claude/skills'], installed: [], want: ['claude:1'] },
  ])('$name', ({ selected, installed, want }) => {
    const targets = agentInstallTargets([codex, claude], true);
    expect(targetsToInstall(targets, new Set(selected), new Set(installed)).map((t) => t.agent.instanceId)).toEqual(want);
  });
});
