// Publishing into team spaces and circles against the stand-in, with the native facade stubbed:
// the choice of spaces, the order of native calls around the cloud writes, the toasts, the
// review follow-up and the single-publication guard.
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { skillFolder } from '../../test-fixtures/cloud/skillFolder';
import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { completeLibrarySkillClaim } from '../host/cloudCommands';
import { ingestSkillIntoLibrary, snapshotLibrarySkillToWorkspace } from '../host/libraryCommands';
import { prepareSkillUpload, readSkillFile } from '../host/skillFileCommands';
import type { TextKey } from '../i18n/dictionaries';
import { translate } from '../i18n/translate';
import { ToastContext } from '../kit/toastContext';
import type { ToastKind } from '../kit/toastContext';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import type { LocalPublishable, PersonalPublishable, PublishableSkill } from './publishToSpaces';
import { useAuthStore } from './useAuthStore';
import { usePublishToSpace } from './usePublishToSpace';
import type { PublishToSpaceOptions } from './usePublishToSpace';

vi.mock('../host/cloudCommands', () => ({ completeLibrarySkillClaim: vi.fn() }));
vi.mock('../host/libraryCommands', () => ({ ingestSkillIntoLibrary: vi.fn(), snapshotLibrarySkillToWorkspace: vi.fn() }));
vi.mock('../host/skillFileCommands', () => ({ prepareSkillUpload: vi.fn(), readSkillFile: vi.fn() }));
vi.mock('../host/iconCommands', () => ({ readStagedSkillIcon: vi.fn() }));

const folder = skillFolder('/lib/team/pdf', { 'SKILL.md': '# PDF', 'run.py': 'print(1)' });
let user: SignedInUser;
let teamA = '';
let teamB = '';
let circle = '';
let native: string[] = [];
let toasts: Array<[string, ToastKind]> = [];
const zh = (key: TextKey, name = 'PDF Tools') => translate('zh-CN', key, { name });
const token = () => user.session.accessToken;

function wrapper({ children }: { children: ReactNode }) {
  const api = { showToast: (message: ReactNode, kind: ToastKind = 'info') => toasts.push([String(message), kind]), dismissToast: () => undefined };
  return <ToastContext.Provider value={api}>{children}</ToastContext.Provider>;
}

const localSkill = (extra: Partial<LocalPublishable> = {}): LocalPublishable => ({
  source: 'local',
  id: 'view-1',
  name: 'PDF Tools',
  description: 'Reads PDFs',
  contentHash: 'scan-hash',
  path: '/home/u/.codex/skills/pdf',
  paths: ['/home/u/.codex/skills/pdf', '/home/u/.claude/skills/pdf'],
  projectRoots: {},
  librarySkillId: null,
  libraryPath: null,
  iconBlobRef: null,
  tags: ['dev'],
  ...extra,
});

function render(options: Partial<PublishToSpaceOptions<PublishableSkill>> = {}) {
  return renderHook(
    () =>
      usePublishToSpace<PublishableSkill>({
        source: 'local',
        targets: [{ id: teamA }],
        publishableOf: (record) => record,
        ...options,
      }),
    { wrapper },
  );
}

const publications = async (path: string) => (await requestsWithToken(token())).filter((e) => e.path.endsWith(path));

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('publisher');
  const member = [{ userId: user.id, role: 'member' }];
  const { workspaces } = await standinControl().seed({
    workspaces: [
      { workspaceType: 'team', name: 'A', members: member },
      { workspaceType: 'team', name: 'B', members: member },
      { workspaceType: 'creator', name: 'Circle', members: member },
    ],
  });
  [teamA, teamB, circle] = workspaces.map((w) => w.id) as [string, string, string];
  useAuthStore.getState().setSession({ ...user.session });
  localStorage.removeItem('velmor-device-id');
  native = [];
  toasts = [];
  vi.mocked(ingestSkillIntoLibrary).mockReset().mockImplementation(async () => {
    native.push('ingest_skill_into_library');
    return { librarySkillId: 'lib-9', slug: 'pdf', libraryPath: folder.root, ingestedPaths: [], frozenPaths: [], icon: null, iconBlobRef: null, iconSource: null, tags: [] };
  });
  vi.mocked(prepareSkillUpload).mockReset().mockImplementation(async () => {
    native.push('prepare_skill_upload');
    return [{ manifest: folder.manifest, localVersion: {} }];
  });
  vi.mocked(readSkillFile).mockReset().mockImplementation(folder.read);
  vi.mocked(completeLibrarySkillClaim).mockReset().mockImplementation(async () => {
    native.push(`complete_library_skill_claim after ${(await publications('/publish-from-local')).length + (await publications('/publish-from-personal')).length} publications`);
    return null;
  });
  vi.mocked(snapshotLibrarySkillToWorkspace).mockReset();
});

afterEach(() => {
  vi.useRealTimers();
  useAuthStore.getState().setSession(null);
});

describe('publishing from the device', () => {
  it('lets the page choose among several spaces, then takes the skill in, uploads, publishes and links once', async () => {
    const { result } = render({ targets: [{ id: teamA }, { id: teamB }] });
    const skill = localSkill();
    await act(async () => expect(await result.current.open(skill)).toBe(true));
    expect(result.current.pendingRecord).toBe(skill);
    expect(native).toEqual([]);
    await act(async () => expect(await result.current.confirm([{ id: teamA }, { id: teamB }])).toBe(true));
    expect(result.current.pendingRecord).toBeNull();
    expect(result.current.busy).toBe(false);
    expect(native).toEqual(['ingest_skill_into_library', 'prepare_skill_upload', expect.stringMatching(/^complete_library_skill_claim after [12] publications$/)]);
    expect(vi.mocked(ingestSkillIntoLibrary).mock.calls[0]?.[0]).toEqual({ paths: localSkill().paths, projectRoots: {}, workspaceId: teamA });
    const state = (await standinControl().state()).skills as Array<{ id: string; workspaceId: string; slug: string; latestVersionId: string }>;
    const published = state.filter((s) => s.workspaceId === teamA || s.workspaceId === teamB);
    expect(published.map((s) => s.slug)).toEqual([`pdf-tools-${folder.manifest.contentHash.slice(0, 8)}`, `pdf-tools-${folder.manifest.contentHash.slice(0, 8)}`]);
    const claim = vi.mocked(completeLibrarySkillClaim).mock.calls[0]?.[0];
    const linked = published.find((s) => s.id === claim?.cloudSkillId);
    expect(claim).toEqual({
      ownerUserId: user.id,
      librarySkillId: 'lib-9',
      cloudSkillId: linked?.id,
      cloudVersionId: linked?.latestVersionId,
      manifestContentHash: folder.manifest.contentHash,
      workspaceId: linked?.workspaceId,
      workspaceType: 'team',
    });
    expect(toasts).toEqual([[zh('teamSkills.publishSuccess'), 'success']]);
    const [body] = (await publications('/publish-from-local')).map((e) => e.body as Record<string, unknown>);
    expect(body).toMatchObject({ name: 'PDF Tools', description: 'Reads PDFs', tags: ['dev'], sourceLocalPath: folder.root, baseVersionId: null, contentHash: folder.manifest.contentHash });
    expect(body).not.toHaveProperty('icon');
  });

  it('publishes a library skill from its folder without taking it in again', async () => {
    const { result } = render();
    await act(async () => void (await result.current.open(localSkill({ librarySkillId: 'lib-1', libraryPath: folder.root }))));
    expect(native).toEqual(['prepare_skill_upload', 'complete_library_skill_claim after 1 publications']);
    expect(vi.mocked(completeLibrarySkillClaim).mock.calls[0]?.[0].librarySkillId).toBe('lib-1');
  });

  it('follows a held-back circle publication until its approval, linking nothing', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await standinControl().reviewOutcome({ route: 'publishFromLocal', workspaceId: circle, decision: 'pending', polls: 1, retryAfterSeconds: 4 });
    const approved = vi.fn();
    const { result } = render({ targetKind: 'circle', targets: [{ id: circle }], onApproved: approved });
    await act(async () => expect(await result.current.open(localSkill())).toBe(true));
    expect(toasts).toEqual([[zh('teamSkills.reviewPendingCircle'), 'info']]);
    expect(native).toEqual(['ingest_skill_into_library', 'prepare_skill_upload']);
    const reviewPolls = async () => (await requestsWithToken(token())).filter((e) => e.path.endsWith('/review')).length;
    for (const expected of [1, 2]) {
      await act(() => vi.advanceTimersByTimeAsync(4000));
      for (let turn = 0; (await reviewPolls()) < expected && turn < 500; turn += 1) await new Promise((r) => setImmediate(r));
      for (let turn = 0; turn < 50; turn += 1) await act(() => vi.advanceTimersByTimeAsync(0));
    }
    expect(toasts.at(-1)).toEqual([zh('teamSkills.reviewApprovedCircle'), 'success']);
    expect(approved).toHaveBeenCalledTimes(1);
    expect(completeLibrarySkillClaim).not.toHaveBeenCalled();
  });

  it('links a circle publication as a creator space and uses the circle texts', async () => {
    const { result } = render({ targetKind: 'circle', targets: [{ id: circle }] });
    await act(async () => void (await result.current.open(localSkill())));
    expect(vi.mocked(completeLibrarySkillClaim).mock.calls[0]?.[0]).toMatchObject({ workspaceId: circle, workspaceType: 'creator' });
    expect(toasts).toEqual([[zh('teamSkills.publishSuccessCircle'), 'success']]);
  });

  it('fails the whole publication when the link fails, though the cloud holds the skill', async () => {
    vi.mocked(completeLibrarySkillClaim).mockRejectedValue('该技能已归属其他云端身份，请先移出本地库后再重新发布');
    const { result } = render();
    await act(async () => expect(await result.current.open(localSkill())).toBe(false));
    expect(toasts).toEqual([[zh('teamSkills.publishFailed'), 'error']]);
    expect(result.current.busy).toBe(false);
    expect((await publications('/publish-from-local')).length).toBe(1);
  });

  it('shows the refusal of a content review as its text', async () => {
    await standinControl().reviewOutcome({ route: 'publishFromLocal', workspaceId: teamA, decision: 'reject', labels: ['customized'], files: ['SKILL.md'] });
    const { result } = render();
    await act(async () => expect(await result.current.open(localSkill())).toBe(false));
    expect(toasts).toEqual([['内容未通过合规审核，无法发布或分享（命中自定义黑名单 / SKILL.md）', 'error']]);
  });

  it.each([
    ['no content hash', localSkill({ contentHash: null })],
    ['no folder at all', localSkill({ path: null, paths: [] })],
  ])('fails with the failed text for a skill with %s', async (_name, skill) => {
    const { result } = render({ targetKind: 'circle', targets: [{ id: circle }] });
    await act(async () => expect(await result.current.open(skill)).toBe(false));
    expect(toasts).toEqual([[zh('teamSkills.publishFailedCircle'), 'error']]);
    expect(await requestsWithToken(token())).toEqual([]);
  });

  it('publishes one at a time, and not at all without a session, targets or a publishable skill', async () => {
    const { result } = render();
    let first: Promise<boolean> = Promise.resolve(false);
    await act(async () => {
      first = result.current.publish([{ id: teamA }], localSkill());
      expect(await result.current.publish([{ id: teamA }], localSkill())).toBe(false);
    });
    await act(async () => expect(await first).toBe(true));
    await act(async () => expect(await result.current.publish([], localSkill())).toBe(false));
    const none = render({ publishableOf: () => null });
    await act(async () => expect(await none.result.current.open(localSkill())).toBe(false));
    const noTargets = render({ targets: [] });
    await act(async () => expect(await noTargets.result.current.open(localSkill())).toBe(false));
    useAuthStore.getState().setSession(null);
    const signedOut = render();
    await act(async () => expect(await signedOut.result.current.publish([{ id: teamA }], localSkill())).toBe(false));
    expect(native.filter((c) => c === 'ingest_skill_into_library')).toHaveLength(1);
  });

  it('keeps the pending record on close while a publication runs, and drops it otherwise', async () => {
    const { result } = render({ targets: [{ id: teamA }, { id: teamB }] });
    await act(async () => void (await result.current.open(localSkill())));
    let running: Promise<boolean> = Promise.resolve(false);
    act(() => {
      running = result.current.confirm([{ id: teamA }]);
      result.current.close();
    });
    expect(result.current.pendingRecord).not.toBeNull();
    await act(async () => void (await running));
    expect(result.current.pendingRecord).toBeNull();
    await act(async () => void (await result.current.open(localSkill())));
    act(() => result.current.close());
    expect(result.current.pendingRecord).toBeNull();
  });
});

describe('publishing from the personal space', () => {
  let personalSkill: PersonalPublishable;

  beforeEach(async () => {
    const { skills } = await standinControl().seed({
      skills: [{ workspaceId: user.personalWorkspaceId, name: 'Notes', slug: 'notes', versions: [{ files: [{ path: 'SKILL.md', content: '# N' }] }] }],
    });
    personalSkill = { source: 'personal', id: (skills[0] as { id: string }).id, name: 'Notes', description: null };
  });

  it('snapshots the library skill into the space and links the copy with the published skill', async () => {
    vi.mocked(snapshotLibrarySkillToWorkspace).mockImplementation(async () => {
      native.push('snapshot_library_skill_to_workspace');
      return { librarySkillId: 'snap-1', slug: 'notes', relPath: 'x', libraryPath: '/x', contentHash: 'snap-hash', reused: false };
    });
    const onPublished = vi.fn();
    const { result } = render({ source: 'personal', onPublished });
    await act(async () => expect(await result.current.publish([{ id: teamA }], personalSkill)).toBe(true));
    expect(native).toEqual(['snapshot_library_skill_to_workspace', 'complete_library_skill_claim after 1 publications']);
    expect(snapshotLibrarySkillToWorkspace).toHaveBeenCalledWith({ ownerUserId: user.id, cloudSkillId: personalSkill.id, workspaceId: teamA });
    const published = onPublished.mock.calls[0]?.[0] as { id: string; latestVersionId: string; workspaceId: string };
    expect(published.workspaceId).toBe(teamA);
    expect(completeLibrarySkillClaim).toHaveBeenCalledWith({
      ownerUserId: user.id,
      librarySkillId: 'snap-1',
      cloudSkillId: published.id,
      cloudVersionId: published.latestVersionId,
      manifestContentHash: 'snap-hash',
      workspaceId: teamA,
      workspaceType: 'team',
    });
    expect(toasts).toEqual([[zh('teamSkills.publishSuccess', 'Notes'), 'success']]);
  });

  it('ignores a failed snapshot', async () => {
    vi.mocked(snapshotLibrarySkillToWorkspace).mockRejectedValue('目标已存在同名技能: notes');
    const { result } = render({ source: 'personal' });
    await act(async () => expect(await result.current.publish([{ id: teamA }, { id: teamB }], personalSkill)).toBe(true));
    expect(completeLibrarySkillClaim).not.toHaveBeenCalled();
    expect(toasts).toEqual([[zh('teamSkills.publishSuccess', 'Notes'), 'success']]);
  });
});
