// A cloud skill's new icon: a staged picture is uploaded and its blob reference sent, the cloud
// is written before anything is shown or recorded locally, a refused write stops everything, and
// a failing local record does not fail the change.
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/skillEndpoints', () => ({ setCloudSkillIcon: vi.fn() }));
vi.mock('../../cloud/blobHelpers', () => ({ uploadBlobRef: vi.fn() }));
vi.mock('../../host/iconCommands', () => ({ readStagedSkillIcon: vi.fn() }));
vi.mock('../../host/cloudCommands', () => ({ applyCloudSkillIconToLibrary: vi.fn() }));

import { uploadBlobRef } from '../../cloud/blobHelpers';
import { setCloudSkillIcon } from '../../cloud/skillEndpoints';
import { applyCloudSkillIconToLibrary } from '../../host/cloudCommands';
import { readStagedSkillIcon } from '../../host/iconCommands';
import { commitCloudSkillIcon } from './commitCloudSkillIcon';

const digest = 'ab'.repeat(32);
let steps: string[] = [];

beforeEach(() => {
  steps = [];
  vi.mocked(readStagedSkillIcon).mockReset().mockImplementation(async (ref) => (steps.push(`read ${ref}`), new Uint8Array([1, 2])));
  vi.mocked(uploadBlobRef).mockReset().mockImplementation(async () => (steps.push('upload'), `blob:${digest}`));
  vi.mocked(setCloudSkillIcon).mockReset().mockImplementation(async (_w, _s, icon) => (steps.push(`patch ${icon}`), {}) as never);
  vi.mocked(applyCloudSkillIconToLibrary).mockReset().mockImplementation(async (args) => (steps.push(`library ${args.icon} ${args.iconBlobRef}`), true));
});

const commit = (icon: string, iconReference: string | null, ownerUserId: string | null = 'u1') =>
  commitCloudSkillIcon({ workspaceId: 'ws', skillId: 'cs', icon, iconReference, ownerUserId, onCommitted: (ref) => steps.push(`shown ${ref}`) });

describe('commitCloudSkillIcon', () => {
  it('uploads a staged picture and sends its blob reference before showing it and recording it locally', async () => {
    const staged = `local:${'cd'.repeat(32)}`;
    await commit(staged, staged);
    expect(steps).toEqual([`read ${staged}`, 'upload', `patch blob:${digest}`, `shown blob:${digest}`, `library ${staged} ${staged}`]);
  });

  it('sends a template reference unchanged; without a user nothing local is recorded', async () => {
    await commit('template-rocket', `blob:${digest}`, null);
    expect(steps).toEqual([`patch blob:${digest}`, `shown blob:${digest}`]);
  });

  it('stops at a refused write: nothing is shown and nothing local changes', async () => {
    vi.mocked(setCloudSkillIcon).mockRejectedValueOnce(new Error('forbidden'));
    await expect(commit('template-rocket', `blob:${digest}`)).rejects.toThrow('forbidden');
    expect(steps).toEqual([]);
  });

  it('a failing local record does not fail the change', async () => {
    vi.mocked(applyCloudSkillIconToLibrary).mockRejectedValueOnce('database error');
    await expect(commit('template-rocket', `blob:${digest}`)).resolves.toBeUndefined();
    expect(steps).toEqual([`patch blob:${digest}`, `shown blob:${digest}`]);
  });
});
