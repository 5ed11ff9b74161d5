import { describe, expect, it } from 'vitest';

import type { ScannedSkill } from '../host/records/scanRecords';
import { groupScannedSkills, isProjectOnly } from './skillViews';

function skill(overrides: Partial<ScannedSkill>): ScannedSkill {
  return {
    name: 'x', path: '/p', slug: null, icon: null, agentToolType: 'codex', contentHash: null,
    directoryHash: null, version: null, description: null, source: 'tool_installed', projectRoot: null,
    foreignStore: null, libraryLink: null, createdAt: null, modifiedAt: null, ...overrides,
  };
}

describe('groupScannedSkills', () => {
  it('groups by scope, project and identity, merging paths, tools and times', () => {
    const views = groupScannedSkills([
      skill({ name: 'Beta', slug: 'beta', path: '/h/.codex/skills/beta', createdAt: 5, modifiedAt: 5 }),
      skill({ name: 'Other name', slug: 'beta', path: '/h/.claude/skills/beta', agentToolType: 'claude-code', createdAt: 3, modifiedAt: 9, directoryHash: 'd' }),
      skill({ name: 'Beta', slug: 'beta', path: '/w/app/.claude/skills/beta', source: 'project', projectRoot: '/w/app' }),
      skill({ name: 'Beta', slug: 'beta', path: '/w/web/.claude/skills/beta', source: 'project', projectRoot: '/w/web/' }),
      skill({ name: 'Alpha', contentHash: 'h1', path: '/h/.codex/skills/a1' }),
      skill({ name: 'Alpha copy', contentHash: 'h1', path: '/h/.cursor/skills/a2', agentToolType: 'cursor' }),
      skill({ name: 'Lone', path: 'C:\\Users\\u\\skills\\lone\\' }),
    ]);
    expect(views.map((v) => [v.id, v.name, v.paths.length])).toEqual([
      ['global::h1', 'Alpha', 2],
      ['global::beta', 'Beta', 2],
      ['project:/w/app:beta', 'Beta', 1],
      ['project:/w/web:beta', 'Beta', 1],
      ['global::C:/Users/u/skills/lone', 'Lone', 1],
    ]);
    const beta = views[1];
    expect(beta).toMatchObject({
      name: 'Beta', createdAt: 3, modifiedAt: 9, directoryHash: 'd',
      agentToolTypes: ['claude-code', 'codex'], sources: ['tool_installed'],
      paths: ['/h/.claude/skills/beta', '/h/.codex/skills/beta'],
    });
    expect(isProjectOnly(beta)).toBe(false);
    expect(isProjectOnly(views[2])).toBe(true);
  });

  it('keeps one observation per path when a folder is reported twice', () => {
    const [view] = groupScannedSkills([
      skill({ slug: 's', path: '/a', contentHash: 'old' }),
      skill({ slug: 's', path: '/a', contentHash: 'new' }),
    ]);
    expect(view?.paths).toEqual(['/a']);
    expect(view?.observations.map((o) => o.contentHash)).toEqual(['new']);
  });
});
