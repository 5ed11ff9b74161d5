// Uploading prepared entries in order: a failure stops only its own entry, each entry's cloud skill
// is the library's, else the one its first folder created, else the claim's overwrite target,
// versions kept back by review are listed once, and the card marks end in every case. A claim's
// overwrite of a cloud skill another library skill of the owner holds uploads nothing.
import { describe, expect, it, vi } from 'vitest';

import { msg } from '../../cloud/messages';
import type { LibraryUploadRequest } from '../../cloud/uploadLibrarySkill';
import type { UploadResult } from '../../cloud/uploadSkillToSpace';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { SkillManifest } from '../../host/records/manifestRecords';
import { cloudLinksOf, publishPrepared } from './publishPrepared';
import type { PreparedUploadEntry, PublishSettings } from './publishPrepared';

const manifest = (hash: string): SkillManifest => ({ rootPath: 'x', contentHash: hash, totalSize: 0, files: [] });

function entry(rowId: string, overrides: Partial<PreparedUploadEntry> = {}): PreparedUploadEntry {
  return {
    rowId,
    name: rowId,
    description: null,
    preparedFolders: [{ path: `/lib/${rowId}`, manifest: manifest(`h-${rowId}`) }],
    library: {
      librarySkillId: `L-${rowId}`, libraryPath: `/lib/${rowId}`, cloudSkillId: null, workspaceId: null, workspaceType: null,
      iconBlobRef: null, tags: ['t'],
    },
    ...overrides,
  };
}

function settings(upload: (request: LibraryUploadRequest) => Promise<UploadResult>, signedIn = true) {
  const marks: string[] = [];
  const learned: string[] = [];
  const value: PublishSettings = {
    ownerUserId: signedIn ? 'u' : null,
    personalSpaceId: 'P',
    deviceName: 'Current device',
    workspaceUnavailable: 'not ready',
    upload: vi.fn(upload),
    setUploading: (rowId, on) => marks.push(`${on ? '+' : '-'}${rowId}`),
    onCloudSkill: (skill) => learned.push(skill.id),
  };
  return { value, marks, learned };
}

const result = (cloudSkillId: string, versionId: string, reviewStatus = 'approved'): UploadResult => ({
  cloudSkillId,
  cloudVersionId: versionId,
  cloudSkill: { id: cloudSkillId } as UploadResult['cloudSkill'],
  manifest: manifest('m'),
  reviewStatus,
});

describe('publishPrepared', () => {
  it('goes on after a failed entry, uploads into the personal space by default and marks claim rows while they run', async () => {
    const s = settings(async (request) => {
      if (request.librarySkillId === 'L-b') throw new Error('blob store down');
      return result(`C-${request.librarySkillId}`, 'v1');
    });
    const outcome = await publishPrepared([entry('a'), entry('b'), entry('c')], 'claim', '1.2.0', 'note', s.value);
    expect(outcome.succeeded.map((x) => [x.entry.rowId, x.cloudSkillId])).toEqual([['a', 'C-L-a'], ['c', 'C-L-c']]);
    expect(outcome.failed.map((x) => [x.entry.rowId, (x.error as Error).message])).toEqual([['b', 'blob store down']]);
    expect(s.marks).toEqual(['+a', '-a', '+b', '-b', '+c', '-c']);
    expect(s.learned).toEqual(['C-L-a', 'C-L-c']);
    const first = vi.mocked(s.value.upload).mock.calls[0]![0];
    expect(first).toMatchObject({ workspaceId: 'P', workspaceType: 'personal', versionNo: '1.2.0', releaseNotes: 'note', tags: ['t'], cloudSkillId: null });
  });

  it('outside a claim only clears the marks and teaches the catalogue nothing', async () => {
    const s = settings(async () => result('C1', 'v1'));
    await publishPrepared([entry('a')], 'submit', '1.0.0', null, s.value);
    expect(s.marks).toEqual(['-a']);
    expect(s.learned).toEqual([]);
  });

  it.each([
    ['the library\'s cloud skill', { cloudSkillId: 'LIB' }, 'OVR', ['LIB', 'LIB']],
    ['the overwrite target, then the skill the first folder reached', { cloudSkillId: null }, 'OVR', ['OVR', 'C-first']],
    ['none, then the skill the first folder created', { cloudSkillId: null }, null, [null, 'C-first']],
  ])('each folder of an entry goes to %s', async (_name, library, overwrite, expected) => {
    const s = settings(async () => result('C-first', 'v1'));
    const base = entry('a');
    const twoFolders = {
      ...base,
      library: { ...base.library!, ...library },
      overwriteCloudSkillId: overwrite,
      preparedFolders: [base.preparedFolders[0]!, { path: '/lib/a2', manifest: manifest('h2') }],
    };
    await publishPrepared([twoFolders], 'claim', '1.0.0', null, s.value);
    expect(vi.mocked(s.value.upload).mock.calls.map(([request]) => request.cloudSkillId)).toEqual(expected);
  });

  it('lists each version kept back by review once, in the entry\'s own space', async () => {
    const s = settings(async (request) => result('C1', request.libraryPath === '/lib/b' ? 'v2' : 'v1', 'pending'));
    const team = entry('b');
    team.library = { ...team.library!, workspaceId: 'T', workspaceType: 'team' };
    const twice = { ...entry('a'), preparedFolders: [entry('a').preparedFolders[0]!, entry('a').preparedFolders[0]!] };
    const outcome = await publishPrepared([twice, team], 'upload', '1.0.0', null, s.value);
    expect(outcome.pending).toEqual([
      { workspaceId: 'P', skillId: 'C1', versionId: 'v1', name: 'a' },
      { workspaceId: 'T', skillId: 'C1', versionId: 'v2', name: 'b' },
    ]);
  });

  it('fails every entry with the not-ready text when signed out, and an entry without a library with its own text', async () => {
    const out = settings(async () => result('C1', 'v1'), false);
    const signedOut = await publishPrepared([entry('a'), entry('b')], 'upload', '1.0.0', null, out.value);
    expect(signedOut.failed.map((x) => (x.error as Error).message)).toEqual(['not ready', 'not ready']);
    expect(out.value.upload).not.toHaveBeenCalled();

    const s = settings(async () => result('C1', 'v1'));
    const outcome = await publishPrepared([entry('a', { library: null })], 'upload', '1.0.0', null, s.value);
    expect(outcome.failed.map((x) => (x.error as Error).message)).toEqual(['技能需先保存到本机后再上传']);
    expect(s.value.upload).not.toHaveBeenCalled();
  });

  describe('overwriting a cloud skill in a claim', () => {
    const linkedElsewhere = msg.overwriteTargetLinkedElsewhere;
    const overwriting = (rowId: string, cloudSkillId: string) => {
      const base = entry(rowId);
      return { ...base, library: { ...base.library!, cloudSkillId }, overwriteCloudSkillId: cloudSkillId };
    };

    it.each([
      ['linked with another library skill', [['C1', 'L-other']], ['b'], ['a'], ['b']],
      ['linked with the claimed library skill itself', [['C1', 'L-b']], ['b'], ['a', 'b'], []],
      ['not linked on this device', [['C9', 'L-other']], ['b'], ['a', 'b'], []],
      ['also the target of an earlier entry of the batch', [], ['b', 'c'], ['a', 'b'], ['c']],
    ])('a cloud skill %s', async (_name, links, overwriters, uploaded, refused) => {
      const s = settings(async (request) => result(request.cloudSkillId ?? `C-${request.librarySkillId}`, 'v1'));
      s.value.linkedCloudSkills = vi.fn(async () => new Map(links as [string, string][]));
      const batch = [entry('a'), ...overwriters.map((id) => overwriting(id, 'C1'))];
      const outcome = await publishPrepared(batch, 'claim', '1.0.0', null, s.value);
      expect(vi.mocked(s.value.upload).mock.calls.map(([request]) => request.librarySkillId)).toEqual(uploaded.map((id) => `L-${id}`));
      expect(outcome.succeeded.map((x) => x.entry.rowId)).toEqual(uploaded);
      expect(outcome.failed.map((x) => [x.entry.rowId, (x.error as Error).message])).toEqual(refused.map((id) => [id, linkedElsewhere]));
      expect(s.value.linkedCloudSkills).toHaveBeenCalledWith('u');
      for (const id of refused) expect(s.marks).toContain(`-${id}`);
    });

    it('refuses before the batch uploads anything, even a refused entry placed last', async () => {
      const order: string[] = [];
      const s = settings(async (request) => {
        order.push(`upload ${request.librarySkillId}`);
        return result('C-new', 'v1');
      });
      s.value.linkedCloudSkills = async () => {
        order.push('links');
        return new Map([['C1', 'L-other']]);
      };
      await publishPrepared([entry('a'), overwriting('b', 'C1')], 'claim', '1.0.0', null, s.value);
      expect(order).toEqual(['links', 'upload L-a']);
    });

    it('when the links cannot be read, every overwriting entry fails with that error and the others go on', async () => {
      const s = settings(async () => result('C-new', 'v1'));
      s.value.linkedCloudSkills = async () => {
        throw new Error('database locked');
      };
      const outcome = await publishPrepared([overwriting('a', 'C1'), entry('b')], 'claim', '1.0.0', null, s.value);
      expect(outcome.failed.map((x) => [x.entry.rowId, (x.error as Error).message])).toEqual([['a', 'database locked']]);
      expect(outcome.succeeded.map((x) => x.entry.rowId)).toEqual(['b']);
    });

    it('does not read the links when no entry overwrites', async () => {
      const s = settings(async () => result('C-new', 'v1'));
      s.value.linkedCloudSkills = vi.fn(async () => new Map());
      await publishPrepared([entry('a')], 'claim', '1.0.0', null, s.value);
      expect(s.value.linkedCloudSkills).not.toHaveBeenCalled();
    });

    it('takes only the links of the signed-in owner from the library listing', () => {
      const item = (id: string, attribution: { ownerUserId: string; cloudSkillId: string } | null) =>
        ({ id, attribution }) as unknown as LibrarySkillListItem;
      const links = cloudLinksOf([item('L1', { ownerUserId: 'u', cloudSkillId: 'C1' }), item('L2', { ownerUserId: 'v', cloudSkillId: 'C2' }), item('L3', null)], 'u');
      expect([...links]).toEqual([['C1', 'L1']]);
    });
  });
});
