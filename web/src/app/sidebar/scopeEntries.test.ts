import { describe, expect, it } from 'vitest';

import type { DeploymentRecord, LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { AgentInstance, ScannedSkill } from '../../host/records/scanRecords';
import { globalEntry, orderScopeEntries, projectEntries, shownScopeEntries, toolEntries } from './scopeEntries';

function scanned(path: string, tool: string, overrides: Partial<ScannedSkill> = {}): ScannedSkill {
  return {
    name: path.split('/').pop() ?? path,
    path,
    slug: path.split('/').pop() ?? null,
    icon: null,
    agentToolType: tool,
    contentHash: null,
    directoryHash: null,
    version: null,
    description: null,
    source: 'tool_installed',
    projectRoot: null,
    foreignStore: null,
    libraryLink: null,
    createdAt: null,
    modifiedAt: null,
    ...overrides,
  };
}

function deployment(targetPath: string, toolType: string | null, projectRoot: string | null = null): DeploymentRecord {
  return {
    id: targetPath,
    librarySkillId: 'lib',
    targetPath,
    scope: projectRoot === null ? 'agent_global' : 'project',
    agentInstanceId: null,
    toolType,
    projectId: null,
    projectRoot,
    mode: 'symlink',
    deployedHash: 'h',
    healthStatus: 'ok',
    fallbackReason: null,
    lastError: null,
    lastCheckedAt: null,
    createdAt: '',
    updatedAt: '',
  };
}

function library(id: string, deployments: DeploymentRecord[]): LibrarySkillListItem {
  return { id, deployments } as unknown as LibrarySkillListItem;
}

function agent(toolType: string): AgentInstance {
  return { instanceId: toolType, toolType } as AgentInstance;
}

// A library skill deployed to Claude Code and into project /p/app; another deployed to Codex
// twice; scanned skills: the deployed copies again (not counted twice), a local Claude Code skill,
// a Cursor skill found by two tools' folders, and project skills.
const views = [
  library('one', [deployment('/h/.claude/skills/one', 'claude-code'), deployment('/p/app/.claude/skills/one', 'claude-code', '/p/app')]),
  library('two', [deployment('/h/.codex/skills/two', 'codex'), deployment('/h/.agents/skills/two', 'codex')]),
];
const skills = [
  scanned('/h/.claude/skills/one', 'claude-code'),
  scanned('/h/.claude/skills/local', 'claude-code'),
  scanned('/h/.cursor/skills/shared', 'cursor'),
  scanned('/h/.windsurf/skills/shared', 'windsurf'),
  scanned('/p/app/.claude/skills/one', 'claude-code', { source: 'project', projectRoot: '/p/app' }),
  scanned('/p/app/.claude/skills/mine', 'claude-code', { source: 'project', projectRoot: '/p/app' }),
  scanned('/p/web/.cursor/skills/a', 'cursor', { source: 'project', projectRoot: '/p/web' }),
];

describe('tool entries', () => {
  it('counts deployments and undeployed scanned folders per tool, sorted by name', () => {
    const entries = toolEntries(views, skills, [agent('cursor'), agent('gemini-cli'), agent('mystery-tool')]);
    expect(entries.map((e) => [e.label, e.count])).toEqual([
      ['Claude Code', 3], // two deployments + the local skill; the deployed copy is not counted again
      ['Codex', 2],
      ['Cursor', 1],
      ['Gemini CLI', 0], // detected, nothing in it
      ['mystery-tool', 0], // not in the table: its own text and a letter badge
      ['Windsurf', 1],
    ]);
    expect(entries.find((e) => e.value === 'mystery-tool')?.iconUrl).toBe('');
    expect(entries.find((e) => e.value === 'codex')?.iconUrl).toBe('/agents/codex.png');
  });

  it('gives the global entry the number of library skills', () => {
    expect(globalEntry(views, 'Global', 'linux')).toMatchObject({ value: '__all__', label: 'Global', count: 2 });
  });
});

describe('project entries', () => {
  it('counts library skills deployed into a project and undeployed project skills, and lists empty sources', () => {
    const sources = [{ kind: 'project', path: '/p/app' }, { kind: 'project', path: '/q/empty/' }];
    const entries = projectEntries(views, skills, sources, 'linux');
    expect(entries.map((e) => [e.value, e.label, e.count])).toEqual([
      ['/p/app', 'app', 2], // library "one" and the undeployed "mine"
      ['/q/empty/', 'empty', 0],
      ['/p/web', 'web', 1],
    ]);
  });
});

describe('order and visibility', () => {
  const entries = ['a', 'b', 'c', 'd'].map((value, index) => ({ value, label: value, count: index % 2, iconUrl: '' }));

  it('puts new entries first, then the saved ones in saved order, skipping removed and repeated ones', () => {
    expect(orderScopeEntries(entries, ['c', 'x', 'a', 'c']).map((e) => e.value)).toEqual(['b', 'd', 'c', 'a']);
    expect(orderScopeEntries(entries, []).map((e) => e.value)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('hides entries without skills while collapsed', () => {
    expect(shownScopeEntries(entries, true).map((e) => e.value)).toEqual(['b', 'd']);
    expect(shownScopeEntries(entries, false)).toHaveLength(4);
  });
});
