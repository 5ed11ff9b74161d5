// Install links from the stand-in, copied (through the stubbed clipboard helper) with the skill's
// cleaned name in the text of the settings language.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';

import { newSignedInUser, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { copyText } from '../app/copyText';
import { useSettingsStore } from '../stores/useSettingsStore';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { cleanShareName, createInstallLink } from './installLink';
import { applySession } from './session';
import { useInstallLinkShare } from './useInstallLinkShare';
import type { InstallLinkShareOutcome, ShareableRecord } from './useInstallLinkShare';

vi.mock('../app/copyText', () => ({ copyText: vi.fn() }));
const copied = vi.mocked(copyText);

let user: SignedInUser;
let skillId = '';
let versionId = '';

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('sharer');
  applySession({ ...user.session });
  const { skills } = await standinControl().seed({
    skills: [{ workspaceId: user.personalWorkspaceId, name: 'Notes', slug: 'notes', versions: [{ files: [{ path: 'SKILL.md', content: '# N' }] }] }],
  });
  skillId = (skills[0] as { id: string }).id;
  versionId = (skills[0] as { versions: Array<{ id: string }> }).versions[0]?.id as string;
  copied.mockReset().mockResolvedValue(undefined);
  useSettingsStore.getState().setLocale('en-US');
});

describe('cleanShareName', () => {
  it.each([
    ['A'.repeat(60), 'A'.repeat(40)],
    ['Line\nbreak\tand 😀 emoji', 'Line break and emoji'],
    ['  PDF（工具）「v2」 · a,b  ', 'PDF（工具）「v2」 · a,b'],
    ['a<b>c"d\'e/f', 'abcdef'],
    ['\u0085x\u009fy', 'x y'],
  ])('%j becomes %j', (name, cleaned) => {
    expect(cleanShareName(name)).toBe(cleaned);
  });
});

describe('createInstallLink', () => {
  it('copies the text with the link the service made', async () => {
    expect(await createInstallLink(user.personalWorkspaceId, skillId, versionId, 'My\nNotes')).toEqual({ ok: true });
    const text = copied.mock.calls[0]?.[0] as string;
    expect(text).toMatch(/^Velmor Skill "My Notes" install link \(copy it to your AI assistant to install\):\nhttp:\/\/127\.0\.0\.1:\d+\/install\?/);
    expect(text).toContain(`versionId=${versionId}`);
  });

  it('names the stage that failed', async () => {
    await standinControl().fault({ path: '/v1/install-prompts', bearer: user.session.accessToken, status: 500, body: { message: 'no' } });
    expect(await createInstallLink(user.personalWorkspaceId, skillId, versionId, 'N')).toMatchObject({ ok: false, stage: 'create', error: { message: 'no' } });
    expect(copied).not.toHaveBeenCalled();
    copied.mockRejectedValue(new Error('clipboard-write-failed'));
    expect(await createInstallLink(user.personalWorkspaceId, skillId, versionId, 'N')).toMatchObject({ ok: false, stage: 'copy' });
  });
});

describe('useInstallLinkShare', () => {
  const record = (library: ShareableRecord['library'], latest: string | null = versionId): ShareableRecord => ({
    skill: { name: 'Notes' },
    library,
    latestVersion: latest === null ? null : { id: latest },
  });

  it('asks for a claim first, needs every reference, and otherwise shares', async () => {
    const outcomes: InstallLinkShareOutcome[] = [];
    const { result, rerender } = renderHook(({ space }) => useInstallLinkShare(space, (o) => outcomes.push(o)), {
      initialProps: { space: user.personalWorkspaceId as string | null },
    });
    await result.current.share(record(undefined));
    await result.current.share(record({ cloudSkillId: null }));
    await result.current.share(record({ cloudSkillId: skillId }, null));
    await result.current.share(record({ cloudSkillId: skillId }));
    rerender({ space: null });
    await result.current.share(record({ cloudSkillId: skillId }));
    expect(outcomes).toEqual([
      { kind: 'unavailable', reason: 'claim_required' },
      { kind: 'unavailable', reason: 'reference_missing' },
      { kind: 'unavailable', reason: 'reference_missing' },
      { kind: 'result', result: { ok: true } },
      { kind: 'unavailable', reason: 'reference_missing' },
    ]);
  });
});
