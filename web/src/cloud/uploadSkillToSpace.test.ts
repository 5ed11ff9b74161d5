// Uploads against the stand-in: slugs, the retry after 409, versions created or reused, listing
// changes, icons, and the removal of a cloud skill this upload created when no version came of
// it. Skill files are read through the stubbed facade.
import { createHash } from 'node:crypto';

import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { skillFolder } from '../../test-fixtures/cloud/skillFolder';
import type { SkillFolder } from '../../test-fixtures/cloud/skillFolder';
import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { completeLibrarySkillClaim, markLibrarySkillListingSynced } from '../host/cloudCommands';
import { readStagedSkillIcon } from '../host/iconCommands';
import { prepareSkillUpload, readSkillFile } from '../host/skillFileCommands';
import { processSkillIconImage } from '../skills/processImage';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { markListingSynced, syncCloudListing } from './cloudListing';
import { applySession } from './session';
import { uploadLibrarySkillToPersonalSpace, uploadLibrarySkillToSpace } from './uploadLibrarySkill';
import { uploadSkillToSpace } from './uploadSkillToSpace';
import type { UploadRequest } from './uploadSkillToSpace';

vi.mock('../host/skillFileCommands', () => ({ readSkillFile: vi.fn(), prepareSkillUpload: vi.fn() }));
vi.mock('../host/cloudCommands', () => ({ completeLibrarySkillClaim: vi.fn(), markLibrarySkillListingSynced: vi.fn() }));
vi.mock('../host/iconCommands', () => ({ readStagedSkillIcon: vi.fn() }));
vi.mock('../skills/processImage', () => ({ processSkillIconImage: vi.fn() }));

let user: SignedInUser;
let space = '';
let folder: SkillFolder;
const token = () => user.session.accessToken;
const sha = (bytes: Uint8Array | string) => createHash('sha256').update(bytes).digest('hex');
const skillsPath = () => `/v1/workspaces/${space}/skills`;
const sent = async (method: string, path: string) =>
  (await requestsWithToken(token())).filter((e) => e.method === method && e.path === path).map((e) => e.body as Record<string, unknown>);
const fault = (body: Record<string, unknown>) => standinControl().fault({ bearer: token(), ...body });
const cloudSkills = async () =>
  ((await standinControl().state()).skills as Array<Record<string, unknown>>).filter((s) => s.workspaceId === space);

function useFolder(files: Record<string, string | Uint8Array>) {
  folder = skillFolder('/lib/notes', files);
  vi.mocked(readSkillFile).mockImplementation(folder.read);
}

const request = (extra: Partial<UploadRequest> = {}): UploadRequest => ({
  workspaceId: space,
  ownerUserId: user.id,
  name: 'My Notes',
  description: 'Keeps notes',
  skillPath: folder.root,
  manifest: folder.manifest,
  deviceName: 'Current device',
  versionNo: '1.2.0',
  releaseNotes: 'first',
  tags: ['writing'],
  ...extra,
});

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('uploader');
  space = user.personalWorkspaceId;
  applySession({ ...user.session });
  localStorage.clear();
  vi.mocked(completeLibrarySkillClaim).mockReset().mockResolvedValue(null);
  vi.mocked(markLibrarySkillListingSynced).mockReset().mockResolvedValue(null);
  vi.mocked(processSkillIconImage).mockReset();
  vi.mocked(prepareSkillUpload).mockReset();
  useFolder({ 'SKILL.md': '# Notes', 'docs/a.md': 'a' });
});

describe('a new cloud skill', () => {
  it('is created privately with the derived slug, gets every file and a first version', async () => {
    const result = await uploadSkillToSpace(request());
    const slug = `my-notes-${folder.manifest.contentHash.slice(0, 8)}`;
    expect(await sent('POST', skillsPath())).toEqual([{ name: 'My Notes', slug, description: 'Keeps notes', tags: ['writing'], visibility: 'private' }]);
    const blobs = (await requestsWithToken(token())).filter((e) => e.method === 'PUT').map((e) => e.path).sort();
    expect(blobs).toEqual(folder.manifest.files.map((f) => `/v1/blobs/${f.blobHash}`).sort());
    const [version] = await sent('POST', `${skillsPath()}/${result.cloudSkillId}/versions`);
    expect(version).toMatchObject({ baseVersionId: null, contentHash: folder.manifest.contentHash, versionNo: '1.2.0', releaseNotes: 'first' });
    expect(version?.deviceId).toBe(localStorage.getItem('velmor-device-id'));
    expect(result).toMatchObject({ reviewStatus: 'approved', manifest: folder.manifest, cloudSkill: { id: result.cloudSkillId, slug, latestVersionId: result.cloudVersionId } });
  });

  const slugCases: Array<{ taken: string[]; expected: (tag: string) => string }> = [
    { taken: [], expected: () => 'my-skill' },
    { taken: ['my-skill'], expected: (tag) => `my-skill-${tag}` },
    { taken: ['my-skill', 'my-skill-TAG'], expected: (tag) => `my-skill-${tag}-2` },
  ];
  for (const c of slugCases) {
    it(`takes the front-matter slug "my-skill" as ${c.expected('<hash>')} when ${JSON.stringify(c.taken)} are taken`, async () => {
      useFolder({ 'SKILL.md': '---\nslug: my-skill\n---\n# Notes' });
      const tag = folder.manifest.contentHash.slice(0, 8);
      await standinControl().seed({ skills: c.taken.map((slug) => ({ workspaceId: space, slug: slug.replace('TAG', tag), name: slug })) });
      const result = await uploadSkillToSpace(request());
      expect(result.cloudSkill.slug).toBe(c.expected(tag));
    });
  }

  it('tries ten slugs on ten 409 answers and fails with the tenth error', async () => {
    for (let n = 1; n <= 10; n += 1) {
      await fault({ method: 'POST', path: skillsPath(), status: 409, body: { code: 'SLUG_TAKEN', message: `taken ${n}` } });
    }
    await expect(uploadSkillToSpace(request())).rejects.toMatchObject({ message: 'taken 10', status: 409 });
    const slugs = (await sent('POST', skillsPath())).map((body) => body.slug);
    const base = `my-notes-${folder.manifest.contentHash.slice(0, 8)}`;
    expect(slugs).toEqual([base, ...Array.from({ length: 9 }, (_, i) => `${base}-${i + 2}`)]);
    expect(await cloudSkills()).toEqual([]);
  });

  it('succeeds on the tenth slug after nine 409 answers, and passes any other status on at once', async () => {
    for (let n = 1; n <= 9; n += 1) await fault({ method: 'POST', path: skillsPath(), status: 409 });
    expect((await uploadSkillToSpace(request())).cloudSkill.slug).toMatch(/-10$/);
    const other = await newSignedInUser('other uploader');
    user = other;
    space = other.personalWorkspaceId;
    applySession({ ...other.session });
    await fault({ method: 'POST', path: skillsPath(), status: 500, body: { message: 'down' } });
    await expect(uploadSkillToSpace(request())).rejects.toMatchObject({ message: 'down', status: 500 });
    expect(await sent('POST', skillsPath())).toHaveLength(1);
  });

  const cleanups: Array<{ name: string; break: () => Promise<unknown>; message: RegExp | string }> = [
    { name: 'a refused blob upload', break: () => fault({ method: 'PUT', path: '/v1/blobs/*', status: 500, body: { message: 'disk full' } }), message: 'disk full' },
    { name: 'a connection dropped mid-upload', break: () => fault({ method: 'PUT', path: '/v1/blobs/*', drop: true }), message: /fetch failed/ },
    {
      name: 'a version refused by content review',
      break: () => standinControl().reviewOutcome({ route: 'createSkillVersion', workspaceId: space, decision: 'reject', labels: ['political_x', 'ad_compliance', 'political'], files: ['metadata', 'SKILL.md', 'docs/a.md'] }),
      message: '内容未通过合规审核，无法发布或分享（疑似涉政内容、疑似广告法违规 / 技能元数据 等 3 个文件）',
    },
    { name: 'a version answer without an id', break: () => fault({ method: 'POST', path: `${skillsPath()}/*`, status: 201, body: { contentHash: 'x' } }), message: '服务器响应格式无效' },
  ];
  for (const c of cleanups) {
    it(`is deleted again after ${c.name}`, async () => {
      await c.break();
      const failure = await uploadSkillToSpace(request()).catch((e: Error) => e);
      expect(failure).toBeInstanceOf(Error);
      if (typeof c.message === 'string') expect((failure as Error).message).toBe(c.message);
      else expect((failure as Error).message).toMatch(c.message);
      expect(await sent('DELETE', `${skillsPath()}/${await createdId()}`)).toHaveLength(1);
      expect(await cloudSkills()).toEqual([]);
    });
  }

  it('joins both texts when the removal fails too', async () => {
    await fault({ method: 'PUT', path: '/v1/blobs/*', status: 500, body: { message: 'disk full' } });
    await fault({ method: 'DELETE', path: `${skillsPath()}/*`, status: 503, body: { message: 'try later' } });
    await expect(uploadSkillToSpace(request())).rejects.toThrow('disk full；云技能清理失败：try later');
  });

  it('refuses a creation answer without an id', async () => {
    await fault({ method: 'POST', path: skillsPath(), status: 201, body: { name: 'x' } });
    await expect(uploadSkillToSpace(request())).rejects.toThrow('服务器响应格式无效');
    expect((await requestsWithToken(token())).some((e) => e.method === 'PUT')).toBe(false);
  });
});

// The id of the one skill this upload created, from its version request or deletion.
async function createdId(): Promise<string> {
  const log = await requestsWithToken(token());
  const match = log.map((e) => new RegExp(`^${skillsPath()}/([^/]+)`).exec(e.path)?.[1]).find((id) => id !== undefined);
  return match as string;
}

describe('an existing cloud skill', () => {
  async function existing(listing: Record<string, unknown> = {}, versionFiles?: Array<{ path: string; content: string }>) {
    const { skills } = await standinControl().seed({
      skills: [{ workspaceId: space, name: 'My Notes', slug: 'my-notes', description: 'Keeps notes', tags: ['writing'], ...listing, versions: versionFiles === undefined ? [] : [{ files: versionFiles }] }],
    });
    return skills[0] as { id: string; versions: Array<{ id: string }> };
  }

  it('fails with the given text, or "云技能缺失", when the identity target is not in the space', async () => {
    await expect(uploadSkillToSpace(request({ identityTarget: 'gone' }))).rejects.toThrow('云技能缺失');
    await expect(uploadSkillToSpace(request({ identityTarget: 'gone', missingSkillMessage: 'Skill vanished' }))).rejects.toThrow('Skill vanished');
    expect(await sent('POST', skillsPath())).toEqual([]);
  });

  it('sends exactly the changed listing keys, then a version based on the latest one', async () => {
    const skill = await existing({ description: null, tags: ['writing', 'notes'] }, [{ path: 'SKILL.md', content: 'old' }]);
    const result = await uploadSkillToSpace(request({ identityTarget: skill.id, description: null, tags: ['notes', 'writing'] }));
    expect(await sent('PATCH', `${skillsPath()}/${skill.id}`)).toEqual([{ tags: ['notes', 'writing'] }]);
    const [version] = await sent('POST', `${skillsPath()}/${skill.id}/versions`);
    expect(version?.baseVersionId).toBe(skill.versions[0]?.id);
    expect(result.cloudSkill.latestVersionId).toBe(result.cloudVersionId);
  });

  it.each([
    [{ name: 'Old name' }, { name: 'My Notes' }],
    [{ description: 'old' }, { description: 'Keeps notes' }],
    [{}, null],
  ])('with listing %j patches %j', async (listing, patch) => {
    const skill = await existing(listing);
    await uploadSkillToSpace(request({ identityTarget: skill.id, tags: undefined }));
    expect(await sent('PATCH', `${skillsPath()}/${skill.id}`)).toEqual(patch === null ? [] : [patch]);
  });

  it('reuses a version with the same content and reports its review status', async () => {
    const skill = await existing({}, [
      { path: 'SKILL.md', content: '# Notes' },
      { path: 'docs/a.md', content: 'a' },
    ]);
    const result = await uploadSkillToSpace(request({ identityTarget: skill.id }));
    expect(result.cloudVersionId).toBe(skill.versions[0]?.id);
    expect(result.reviewStatus).toBe('approved');
    expect(await sent('POST', `${skillsPath()}/${skill.id}/versions`)).toEqual([]);
  });

  it('keeps an existing skill when its upload fails', async () => {
    const skill = await existing();
    await fault({ method: 'PUT', path: '/v1/blobs/*', status: 500, body: { message: 'disk full' } });
    await expect(uploadSkillToSpace(request({ identityTarget: skill.id }))).rejects.toThrow('disk full');
    expect(await sent('DELETE', `${skillsPath()}/${skill.id}`)).toEqual([]);
  });

  it('reports a version held back for review as pending', async () => {
    const skill = await existing();
    await standinControl().reviewOutcome({ route: 'createSkillVersion', workspaceId: space, decision: 'pending', polls: 3 });
    expect((await uploadSkillToSpace(request({ identityTarget: skill.id }))).reviewStatus).toBe('pending');
  });
});

describe('the icon of an upload', () => {
  const iconOfCreation = async () => (await sent('POST', skillsPath()))[0]?.icon;

  it('promotes a staged icon to cloud content', async () => {
    const picture = new Uint8Array([9, 8, 7]);
    vi.mocked(readStagedSkillIcon).mockResolvedValue(picture);
    await uploadSkillToSpace(request({ iconBlobRef: `local:${'a'.repeat(64)}` }));
    expect(await iconOfCreation()).toBe(`blob:${sha(picture)}`);
  });

  it.each([
    ['Icon 07', undefined, 'Icon 07'],
    [null, `blob:${'b'.repeat(64)}`, `blob:${'b'.repeat(64)}`],
    [null, 'art/icon.gif', undefined],
    [null, undefined, undefined],
  ])('uses reference %j with front-matter icon %j as %j', async (reference, frontMatterIcon, expected) => {
    useFolder({ 'SKILL.md': frontMatterIcon === undefined ? '# x' : `---\nicon: ${frontMatterIcon}\n---` });
    await uploadSkillToSpace(request({ iconBlobRef: reference }));
    expect(await iconOfCreation()).toBe(expected);
    expect(processSkillIconImage).not.toHaveBeenCalled();
  });

  it('normalises and uploads a picture file the front matter names, and goes without one it cannot read', async () => {
    useFolder({ 'SKILL.md': '---\nicon: art/Icon.PNG\n---', 'art/Icon.PNG': new Uint8Array([1, 2]) });
    const processed = new Uint8Array([5, 5, 5]);
    vi.mocked(processSkillIconImage).mockResolvedValue({ bytes: processed, mimeType: 'image/webp', width: 1, height: 1 });
    await uploadSkillToSpace(request());
    expect(await iconOfCreation()).toBe(`blob:${sha(processed)}`);
    expect(vi.mocked(processSkillIconImage).mock.calls[0]?.[0].type).toBe('image/png');

    user = await newSignedInUser('second');
    space = user.personalWorkspaceId;
    applySession({ ...user.session });
    useFolder({ 'SKILL.md': '---\nicon: missing.webp\n---' });
    await uploadSkillToSpace(request());
    expect(await iconOfCreation()).toBeUndefined();
  });
});

describe('library uploads and listings', () => {
  it('links the library skill after the version exists, also when it waits for review', async () => {
    await standinControl().reviewOutcome({ route: 'createSkillVersion', workspaceId: space, decision: 'pending', polls: 2 });
    let versionsAtLink = 0;
    vi.mocked(completeLibrarySkillClaim).mockImplementation(async () => {
      versionsAtLink = (await requestsWithToken(token())).filter((e) => e.method === 'POST' && e.path.endsWith('/versions')).length;
      return null;
    });
    const result = await uploadLibrarySkillToSpace({
      workspaceId: space,
      workspaceType: 'personal',
      ownerUserId: user.id,
      deviceName: 'Current device',
      librarySkillId: 'lib-1',
      libraryPath: folder.root,
      manifest: folder.manifest,
      name: 'My Notes',
      description: null,
      cloudSkillId: null,
    });
    expect(result.reviewStatus).toBe('pending');
    expect(versionsAtLink).toBe(1);
    expect(completeLibrarySkillClaim).toHaveBeenCalledWith({
      ownerUserId: user.id,
      librarySkillId: 'lib-1',
      cloudSkillId: result.cloudSkillId,
      cloudVersionId: result.cloudVersionId,
      manifestContentHash: folder.manifest.contentHash,
      workspaceId: space,
      workspaceType: 'personal',
    });
  });

  it('uploads into the personal space after preparing the folder, and fails when nothing was prepared', async () => {
    vi.mocked(prepareSkillUpload).mockResolvedValueOnce([]);
    const personal = { ownerUserId: user.id, workspaceId: space, deviceName: 'd', librarySkillId: 'lib-2', libraryPath: folder.root, name: 'My Notes', description: null };
    await expect(uploadLibrarySkillToPersonalSpace(personal)).rejects.toThrow('无法读取库实体内容: /lib/notes');
    expect(await requestsWithToken(token())).toEqual([]);
    vi.mocked(prepareSkillUpload).mockResolvedValueOnce([{ manifest: folder.manifest, localVersion: {} }]);
    await uploadLibrarySkillToPersonalSpace(personal);
    expect(prepareSkillUpload).toHaveBeenLastCalledWith(['/lib/notes']);
    expect(vi.mocked(completeLibrarySkillClaim).mock.calls[0]?.[0]).toMatchObject({ librarySkillId: 'lib-2', workspaceType: 'personal' });
  });

  it('marks a listing synced only after its patch went through', async () => {
    const { skills } = await standinControl().seed({ skills: [{ workspaceId: space, name: 'A', slug: 'a' }] });
    const id = (skills[0] as { id: string }).id;
    await syncCloudListing(user.id, 'lib-3', id, space, { name: 'B' });
    expect(markLibrarySkillListingSynced).toHaveBeenCalledWith('lib-3', user.id);
    vi.mocked(markLibrarySkillListingSynced).mockReset().mockRejectedValue('db error');
    await fault({ method: 'PATCH', path: `${skillsPath()}/${id}`, status: 500 });
    await expect(syncCloudListing(user.id, 'lib-3', id, space, { name: 'C' })).resolves.toBeUndefined();
    expect(markLibrarySkillListingSynced).not.toHaveBeenCalled();
    await syncCloudListing(user.id, 'lib-3', id, space, {});
    await syncCloudListing(null, 'lib-3', id, space, { name: 'D' });
    await expect(markListingSynced('lib-3', user.id)).resolves.toBeUndefined();
    await markListingSynced('lib-3', null);
    expect(markLibrarySkillListingSynced).toHaveBeenCalledTimes(1);
    expect(await sent('PATCH', `${skillsPath()}/${id}`)).toHaveLength(2);
  });
});
