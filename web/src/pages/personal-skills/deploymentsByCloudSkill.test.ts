import { describe, expect, it } from 'vitest';

import type { DeploymentRecord, LibrarySkillListItem } from '../../host/records/libraryRecords';
import { deploymentCount, deploymentsByCloudSkill } from './deploymentsByCloudSkill';

function deployment(id: string, fields: Partial<DeploymentRecord>): DeploymentRecord {
  return { id, scope: 'agent_global', toolType: null, projectRoot: null, ...fields } as DeploymentRecord;
}

function item(id: string, cloudSkillId: string | null, deployments: DeploymentRecord[]): LibrarySkillListItem {
  return { id, attribution: cloudSkillId === null ? null : { cloudSkillId }, deployments } as LibrarySkillListItem;
}

describe('deployments by cloud skill', () => {
  it('joins deployments into one target per tool or project and skips the unplaceable ones', () => {
    const map = deploymentsByCloudSkill([
      item('lib-1', 'cloud-1', [
        deployment('d1', { toolType: 'claude-code' }),
        deployment('d2', { scope: 'project', projectRoot: 'C:\\work\\shop\\' }),
        deployment('d3', { toolType: 'claude-code' }),
        deployment('d4', { scope: 'project', projectRoot: null }),
        deployment('d5', { toolType: null }),
        deployment('d6', { scope: 'project', projectRoot: '/home/ada/site/' }),
      ]),
      item('lib-2', null, [deployment('d7', { toolType: 'codex' })]),
    ]);
    expect([...map.keys()]).toEqual(['cloud-1']);
    const entry = map.get('cloud-1')!;
    expect(entry.librarySkillId).toBe('lib-1');
    expect(entry.targets.map((t) => [t.key, t.kind, t.toolType, t.name, t.deploymentIds])).toEqual([
      ['agent:claude-code', 'agent', 'claude-code', 'Claude Code', ['d1', 'd3']],
      ['project:C:\\work\\shop\\', 'project', undefined, 'shop', ['d2']],
      ['project:/home/ada/site/', 'project', undefined, 'site', ['d6']],
    ]);
    expect(deploymentCount(entry)).toBe(4);
  });

  it('lets the later of two library skills of one cloud skill win', () => {
    const map = deploymentsByCloudSkill([item('old', 'c', [deployment('a', { toolType: 'codex' })]), item('new', 'c', [])]);
    expect(map.get('c')).toEqual({ librarySkillId: 'new', targets: [] });
  });
});
