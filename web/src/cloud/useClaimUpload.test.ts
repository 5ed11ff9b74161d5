// The claim of local skills with the native facade stubbed and the catalogue from the stand-in:
// the order of native calls, similar skills decided one by one, and resuming after a failure
// without taking a skill into the library twice.
import { act, renderHook } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { folderReader, skillFolder } from '../../test-fixtures/cloud/skillFolder';
import { newSignedInUser, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { ingestSkillIntoLibrary, setLibrarySkillDisplayMetadata } from '../host/libraryCommands';
import type { IngestResult } from '../host/records/libraryRecords';
import { prepareSkillUpload, readSkillFile } from '../host/skillFileCommands';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import type { ClaimBatchEntry, ClaimLocalSkill } from './claimPlan';
import type { IngestRow } from './ingestRow';
import { applySession } from './session';
import { useClaimUpload } from './useClaimUpload';
import type { ClaimUploadSettings } from './useClaimUpload';

vi.mock('../host/libraryCommands', () => ({ ingestSkillIntoLibrary: vi.fn(), setLibrarySkillDisplayMetadata: vi.fn() }));
vi.mock('../host/skillFileCommands', () => ({ prepareSkillUpload: vi.fn(), readSkillFile: vi.fn() }));

const files = {
  alpha: { 'SKILL.md': '# Alpha' },
  beta: { 'SKILL.md': '# Beta', 'b.txt': 'b' },
  gamma: { 'SKILL.md': '# Gamma' },
};
// Where each skill was found, and its folder once taken into the library.
const found = Object.fromEntries(Object.entries(files).map(([name, content]) => [name, skillFolder(`/home/u/.codex/skills/${name}`, content)]));
const library = Object.fromEntries(Object.entries(files).map(([name, content]) => [name, skillFolder(`/home/u/.agents/skills/${name}`, content)]));
const nameOfFolder = (path: string) => path.split('/').pop() as keyof typeof files;

let user: SignedInUser;
let native: string[];
let marks: string[];
let errors: Array<[string, string]>;
let ingested: string[][];
let batches: ClaimBatchEntry[][];
let resolveWith: (batch: ClaimBatchEntry[]) => Promise<string[]>;
let failPrepareOf: string | null;

function localSkill(name: keyof typeof files, extra: Partial<ClaimLocalSkill> = {}): ClaimLocalSkill {
  const folder = found[name]!;
  return {
    id: `view-${name}`,
    name: name[0]!.toUpperCase() + name.slice(1),
    description: `${name} skill`,
    version: name === 'beta' ? 'v2.1.0' : null,
    contentHash: folder.manifest.contentHash,
    paths: [folder.root],
    observations: [{ path: folder.root, projectRoot: name === 'gamma' ? '/work/app' : null }],
    ...extra,
  };
}

function settings(extra: Partial<ClaimUploadSettings> = {}): ClaimUploadSettings {
  return {
    ownerUserId: user.id,
    personalWorkspaceId: user.personalWorkspaceId,
    onResolved: async (batch, mode, version, note) => {
      native.push(`upload ${mode} ${version} ${note}`);
      batches.push(batch);
      return resolveWith(batch);
    },
    onIngested: (skills) => ingested.push(skills.map((skill) => skill.id)),
    onRowOperation: (rowId, busy) => marks.push(`${rowId}:${busy ? 'on' : 'off'}`),
    onError: (error, fallback) => errors.push([error instanceof Error ? error.message : String(error), fallback]),
    prepareUploadFailedMessage: 'Could not prepare the upload manifest',
    loadDetailFailedMessage: 'Could not load Skill details',
    ...extra,
  };
}

const setup = (extra: Partial<ClaimUploadSettings> = {}) => renderHook((props: Partial<ClaimUploadSettings>) => useClaimUpload(settings(props)), { initialProps: extra });
const edit = (rows: IngestRow[], change: (row: IngestRow) => void) =>
  rows.map((row) => {
    const copy = { ...row, values: { ...row.values } };
    change(copy);
    return copy;
  });

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('claimer');
  applySession({ ...user.session });
  native = [];
  marks = [];
  errors = [];
  ingested = [];
  batches = [];
  resolveWith = async () => [];
  failPrepareOf = null;
  vi.mocked(readSkillFile).mockReset().mockImplementation(folderReader(...Object.values(found), ...Object.values(library)));
  vi.mocked(prepareSkillUpload).mockReset().mockImplementation(async (paths) => {
    native.push(`prepare ${paths.join(',')}`);
    if (paths.length === 1 && paths[0] === failPrepareOf) throw '无法读取技能目录';
    return paths.map((path) => ({ manifest: (path.includes('.agents') ? library : found)[nameOfFolder(path)]!.manifest, localVersion: {} }));
  });
  vi.mocked(ingestSkillIntoLibrary).mockReset().mockImplementation(async (args) => {
    const name = nameOfFolder(args.paths[0]!);
    native.push(`ingest ${name}`);
    return { librarySkillId: `lib-${name}`, libraryPath: library[name]!.root, iconBlobRef: null, tags: [] } as unknown as IngestResult;
  });
  vi.mocked(setLibrarySkillDisplayMetadata).mockReset().mockImplementation(async (args) => {
    native.push(`display version ${args.librarySkillId} ${args.displayVersion}`);
    return null;
  });
});

describe('starting a claim', () => {
  it('leaves out skills without content hash or folder, and opens nothing without any', async () => {
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha', { contentHash: null }), localSkill('beta', { paths: [] })]));
    expect(result.current.ingestDialog).toBeNull();
    act(() => result.current.startClaim([localSkill('alpha', { contentHash: null }), localSkill('beta')]));
    expect(result.current.ingestDialog?.rows.map((row) => [row.key, row.values.version])).toEqual([['view-beta', '2.1.0']]);
    expect(marks).toEqual(['view-beta:on']);
  });
});

describe('a claim without similar skills', () => {
  it('takes each skill in, prepares its library folder, uploads, then writes the chosen display version', async () => {
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('gamma')]));
    const rows = edit(result.current.ingestDialog!.rows, (row) => {
      if (row.key === 'view-alpha') {
        row.values.displayName = '  Alpha Pro ';
        row.values.version = '3.0.0';
      }
    });
    await act(() => result.current.confirmIngest(rows, 'first upload'));
    expect(native).toEqual([
      `prepare ${found.alpha!.root}`,
      `prepare ${found.gamma!.root}`,
      'ingest alpha',
      'ingest gamma',
      `prepare ${library.alpha!.root}`,
      `prepare ${library.gamma!.root}`,
      'upload claim 3.0.0 first upload',
      'display version lib-alpha 3.0.0',
    ]);
    expect(vi.mocked(ingestSkillIntoLibrary).mock.calls.map((call) => call[0])).toEqual([
      { paths: [found.alpha!.root], projectRoots: {}, overrides: { displayName: 'Alpha Pro' }, workspaceId: user.personalWorkspaceId },
      { paths: [found.gamma!.root], projectRoots: { [found.gamma!.root]: '/work/app' }, overrides: undefined, workspaceId: user.personalWorkspaceId },
    ]);
    expect(batches[0]?.map((entry) => [entry.skill.name, entry.preparedFolders[0]?.path, entry.library])).toEqual([
      ['Alpha Pro', library.alpha!.root, { librarySkillId: 'lib-alpha', libraryPath: library.alpha!.root, cloudSkillId: null, workspaceId: user.personalWorkspaceId, workspaceType: 'personal', iconBlobRef: null, tags: [] }],
      ['Gamma', library.gamma!.root, { librarySkillId: 'lib-gamma', libraryPath: library.gamma!.root, cloudSkillId: null, workspaceId: user.personalWorkspaceId, workspaceType: 'personal', iconBlobRef: null, tags: [] }],
    ]);
    expect(result.current.ingestDialog).toBeNull();
    expect(marks.filter((m) => m.endsWith('on'))).toHaveLength(4);
    expect(marks.slice(-2)).toEqual(['view-alpha:off', 'view-gamma:off']);
    expect(errors).toEqual([]);
  });

  it('writes a display version only for skills whose upload did not fail, and only after the upload', async () => {
    resolveWith = async () => ['lib-alpha'];
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('gamma')]));
    const rows = edit(result.current.ingestDialog!.rows, (row) => (row.values.version = row.key === 'view-alpha' ? '1.1.0' : '1.2.0'));
    await act(() => result.current.confirmIngest(rows, null));
    expect(native.slice(-2)).toEqual(['upload claim 1.1.0 null', 'display version lib-gamma 1.2.0']);
  });

  it('reports a failed upload with the fallback and writes no display version', async () => {
    resolveWith = async () => {
      throw new Error('upload refused');
    };
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha')]));
    const rows = edit(result.current.ingestDialog!.rows, (row) => (row.values.version = '9.0.0'));
    await act(() => result.current.confirmIngest(rows, null));
    expect(errors).toEqual([['upload refused', 'Could not prepare the upload manifest']]);
    expect(native.some((call) => call.startsWith('display version'))).toBe(false);
    expect(result.current.ingestDialog).toBeNull();
  });
});

describe('resuming after a failure', () => {
  it('reopens the dialog when the second library folder cannot be prepared, and does not take the first in again', async () => {
    failPrepareOf = library.gamma!.root;
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('gamma')]));
    const rows = result.current.ingestDialog!.rows;
    await act(() => result.current.confirmIngest(rows, 'note'));
    expect(result.current.ingestDialog).toEqual({ mode: 'claim', rows, busy: false, target: undefined });
    expect(ingested).toEqual([['view-alpha', 'view-gamma']]);
    expect(errors).toEqual([['无法读取技能目录', 'Could not prepare the upload manifest']]);
    expect(batches).toEqual([]);

    failPrepareOf = null;
    native = [];
    await act(() => result.current.confirmIngest(rows, 'second try'));
    expect(native).toEqual([`prepare ${library.gamma!.root}`, 'upload claim 1.0.0 second try']);
    expect(batches[0]?.map((entry) => entry.library.librarySkillId)).toEqual(['lib-alpha', 'lib-gamma']);
    expect(ingestSkillIntoLibrary).toHaveBeenCalledTimes(2);
  });

  it('takes in only the skills not yet in the library when the second ingest failed', async () => {
    let gammaAttempts = 0;
    vi.mocked(ingestSkillIntoLibrary).mockImplementation(async (args) => {
      const name = nameOfFolder(args.paths[0]!);
      native.push(`ingest ${name}`);
      if (name === 'gamma' && (gammaAttempts += 1) === 1) throw '库记录写入失败，已恢复原目录: x';
      return { librarySkillId: `lib-${name}`, libraryPath: library[name]!.root, iconBlobRef: null, tags: [] } as unknown as IngestResult;
    });
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('gamma')]));
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    expect(ingested).toEqual([['view-alpha']]);
    native = [];
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    expect(native).toEqual(['ingest gamma', `prepare ${library.alpha!.root}`, `prepare ${library.gamma!.root}`, 'upload claim 1.0.0 null']);
  });

  it('fails the execution without a signed-in user and keeps the dialog', async () => {
    const { result } = setup({ ownerUserId: null });
    act(() => result.current.startClaim([localSkill('alpha')]));
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    expect(errors).toEqual([['Could not prepare the upload manifest', 'Could not prepare the upload manifest']]);
    expect(result.current.ingestDialog?.busy).toBe(false);
    expect(ingestSkillIntoLibrary).not.toHaveBeenCalled();
  });
});

describe('similar cloud skills', () => {
  let twinId = '';

  beforeEach(async () => {
    // Cloud skills of the personal space: alpha's content, beta's name, and gamma's name.
    const { skills } = await standinControl().seed({
      skills: [
        { workspaceId: user.personalWorkspaceId, name: 'Cloud Alpha', slug: 'cloud-alpha', versions: [{ versionNo: '4.0.0', files: Object.entries(files.alpha).map(([path, content]) => ({ path, content })) }] },
        { workspaceId: user.personalWorkspaceId, name: 'beta', slug: 'b' },
        { workspaceId: user.personalWorkspaceId, name: 'GAMMA', slug: 'g', versions: [{ files: [{ path: 'SKILL.md', content: 'other' }] }] },
      ],
    });
    twinId = (skills[0] as { id: string }).id;
  });

  it('asks about each in entry order, and overwriting uploads into that cloud skill', async () => {
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('beta'), localSkill('gamma')]));
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    expect(result.current.ingestDialog).toBeNull();
    expect([result.current.similarConflict?.entryIndex, result.current.similarConflict?.candidate.reason]).toEqual([0, 'exact_content']);
    await act(() => result.current.resolveSimilarConflict('overwrite'));
    expect([result.current.similarConflict?.entryIndex, result.current.similarConflict?.candidate.reason]).toEqual([1, 'same_name']);
    await act(() => result.current.resolveSimilarConflict('create_new'));
    expect(result.current.similarConflict?.localSkillName).toBe('Gamma');
    expect(ingestSkillIntoLibrary).not.toHaveBeenCalled();
    await act(() => result.current.resolveSimilarConflict('create_new'));
    expect(result.current.similarConflict).toBeNull();
    expect(batches[0]?.map((entry) => entry.library.cloudSkillId)).toEqual([twinId, null, null]);
  });

  it('abandons the whole claim when the dialog is closed at the second skill', async () => {
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('beta'), localSkill('gamma')]));
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    await act(() => result.current.resolveSimilarConflict('overwrite'));
    marks = [];
    act(() => result.current.closeSimilarConflict());
    expect(result.current.similarConflict).toBeNull();
    expect(marks).toEqual(['view-alpha:off', 'view-beta:off', 'view-gamma:off']);
    await act(() => result.current.resolveSimilarConflict('create_new'));
    await act(() => result.current.confirmIngest([], null));
    expect(ingestSkillIntoLibrary).not.toHaveBeenCalled();
    expect(batches).toEqual([]);
  });

  it('shows the detail of the similar skill, and the detail-failed text for one without a version', async () => {
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha'), localSkill('beta')]));
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    await act(() => result.current.viewSimilarSkill());
    expect(result.current.similarSkillDetail).toMatchObject({ skill: { id: twinId, name: 'Cloud Alpha', version: '4.0.0' }, cloudVersions: [{ versionNo: '4.0.0' }] });
    expect(result.current.similarDetailLoading).toBe(false);
    act(() => result.current.closeSimilarSkillDetail());
    await act(() => result.current.resolveSimilarConflict('create_new'));
    await act(() => result.current.viewSimilarSkill());
    expect(result.current.similarSkillDetail).toBeNull();
    expect(errors).toEqual([['该技能暂无可用版本', 'Could not load Skill details']]);
  });
});

describe('preparation failures and resets', () => {
  it('closes the dialog and reports when a folder cannot be prepared', async () => {
    vi.mocked(prepareSkillUpload).mockResolvedValueOnce([]);
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha')]));
    await act(async () => undefined);
    expect(result.current.ingestDialog).toBeNull();
    expect(errors).toEqual([['Could not prepare the upload manifest', 'Could not prepare the upload manifest']]);
    expect(marks).toEqual(['view-alpha:on', 'view-alpha:off']);
  });

  it('drops the preparation of a closed claim and ignores confirming it', async () => {
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha')]));
    const rows = result.current.ingestDialog!.rows;
    act(() => result.current.closeIngest());
    expect(result.current.ingestDialog).toBeNull();
    await act(() => result.current.confirmIngest(rows, null));
    await act(async () => undefined);
    expect(ingestSkillIntoLibrary).not.toHaveBeenCalled();
    expect(errors).toEqual([]);
  });

  it('reports a failure of the catalogue and closes the dialog', async () => {
    await standinControl().fault({ path: `/v1/workspaces/${user.personalWorkspaceId}/skill-catalog`, bearer: user.session.accessToken, status: 500, body: { message: 'catalogue down' } });
    const { result } = setup();
    act(() => result.current.startClaim([localSkill('alpha')], { workspaceId: user.personalWorkspaceId, workspaceType: 'personal' }));
    await act(() => result.current.confirmIngest(result.current.ingestDialog!.rows, null));
    expect(errors).toEqual([['catalogue down', 'Could not prepare the upload manifest']]);
    expect(result.current.ingestDialog).toBeNull();
    expect(ingestSkillIntoLibrary).not.toHaveBeenCalled();
  });
});
