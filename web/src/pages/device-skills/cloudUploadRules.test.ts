import { describe, expect, it } from 'vitest';

import type { CloudSkillVersion, CloudWorkspace } from '../../cloud/records';
import type { ActionState, LibrarySkillListItem } from '../../host/records/libraryRecords';
import { libraryRecordOf, scannedRecordOf } from '../../skills/deviceRecords';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import {
  addPendingReview,
  needsSpacePicker,
  pendingSkillCount,
  spaceMoveOf,
  updateRiskOf,
  uploadOutcomeKeys,
  uploadTargetOf,
} from './cloudUploadRules';
import type { PendingReview } from './cloudUploadRules';

const space = (id: string, workspaceType: CloudWorkspace['workspaceType'], role: CloudWorkspace['role']): CloudWorkspace => ({
  id, workspaceType, role, name: id, memberCount: 1, updatedAt: '', description: null, avatarUrl: null,
});
const personal = space('P', 'personal', 'owner');
const team = space('T', 'team', 'member');
const viewed = space('V', 'team', 'viewer');
const circle = space('C', 'creator', 'owner');

function library(source: 'local' | 'personal', actionState: ActionState): LibrarySkillListItem {
  return {
    id: 'L1', slug: 'notes', relPath: 'notes', title: 'Notes', description: null, version: null, icon: null, iconBlobRef: null,
    iconSource: null, contentHash: 'c1', manifestJson: null, displayName: null, displayDescription: null, displayVersion: null, tags: [],
    createdAt: '', updatedAt: '', attribution: null, attributionWorkspaceIds: [], actionState, listingSyncState: 'not_uploaded', source,
    libraryPath: '/h/.agents/skills/notes', createdAtMs: null, modifiedAtMs: null, deployments: [],
  };
}

const version = (executable: boolean[]): CloudSkillVersion => ({
  id: 'v2', skillId: 'C1', versionNo: '2.0.0', baseVersionId: null, contentHash: 'c2', releaseNotes: null, createdByUserId: 'u',
  createdByDisplayName: null, createdAt: '',
  manifest: {
    rootPath: 'notes', contentHash: 'c2', totalSize: 0,
    files: executable.map((x, i) => ({ path: `f${i}`, blobHash: 'h', size: 0, mime: null, executable: x })),
  },
});

function linkedRecord(actionState: ActionState, latest: CloudSkillVersion | null): DeviceSkillRecord {
  return { ...libraryRecordOf(library('personal', actionState)), latestVersion: latest };
}

describe('uploadTargetOf and needsSpacePicker', () => {
  const all = [personal, team, viewed, circle];
  it.each([
    ['personal', all, { workspaceId: 'P', workspaceType: 'personal' }],
    ['T', all, { workspaceId: 'T', workspaceType: 'team' }],
    // A team the user only views, a circle and an unknown key are no upload targets.
    ['V', all, null],
    ['C', all, null],
    ['gone', all, null],
    ['personal', [team], null],
  ])('key %s', (key, workspaces, expected) => {
    expect(uploadTargetOf(key, workspaces)).toEqual(expected);
  });

  it.each([
    ['a local skill with a team to publish to', scannedRecordOf(libraryRecordOf(library('local', 'can_upload')).skill), [personal, team], true],
    ['a local skill with only a viewed team', scannedRecordOf(libraryRecordOf(library('local', 'can_upload')).skill), [personal, viewed], false],
    ['a cloud-linked skill', linkedRecord('can_upload', null), [personal, team], false],
  ])('%s', (_name, record, workspaces, expected) => {
    expect(needsSpacePicker(record, workspaces)).toBe(expected);
  });
});

describe('spaceMoveOf', () => {
  it.each([
    [[], 'T', 'relocate'],
    [['T'], 'T', 'relocate'],
    [['P'], 'T', 'fork'],
    [['P', 'T'], 'T', 'relocate'],
  ])('attributed in %j, uploading to %s', (ids, target, expected) => {
    expect(spaceMoveOf(ids, { workspaceId: target, workspaceType: 'team' })).toBe(expected);
  });
});

describe('uploadOutcomeKeys', () => {
  it.each([
    ['claim', true, 'deviceSkills.uploadToCloudSuccess', 'deviceSkills.uploadBatchFailed'],
    ['claim', false, 'deviceSkills.uploadToCloudSuccess', 'deviceSkills.uploadBatchFailed'],
    ['upload', true, 'deviceSkills.uploadToCloudSuccess', 'deviceSkills.uploadBatchFailed'],
    ['upload', false, 'deviceSkills.uploadSuccess', 'skills.uploadFailed'],
    ['submit', true, 'deviceSkills.uploadSuccess', 'skills.uploadFailed'],
  ] as const)('%s creating a cloud skill: %s', (mode, creates, success, failure) => {
    expect(uploadOutcomeKeys(mode, creates)).toEqual({ success, failure });
  });
});

describe('updateRiskOf', () => {
  it.each([
    ['plain files, on baseline', 'can_update', [false], false, null],
    ['an executable file', 'can_update', [false, true], false, { kind: 'executable', force: false }],
    ['an executable file, started with force', 'can_update', [true], true, { kind: 'executable', force: true }],
    ['off baseline (local changes)', 'can_upload', [false], false, { kind: 'overwrite', force: true }],
    ['off baseline (conflict) with an executable file', 'conflict', [true], false, { kind: 'executable', force: true }],
  ] as const)('%s', (_name, state, files, force, expected) => {
    expect(updateRiskOf(linkedRecord(state, version([...files])), force)).toEqual(expected);
  });

  it('asks nothing of a skill missing in the cloud, whose local changes cannot be off a baseline', () => {
    expect(updateRiskOf({ ...linkedRecord('can_upload', version([false])), cloudMissing: true }, false)).toBeNull();
  });
});

describe('pending reviews', () => {
  it('keeps each version once and counts distinct cloud skills', () => {
    const list: PendingReview[] = [];
    const review = (skillId: string, versionId: string) => ({ workspaceId: 'P', skillId, versionId, name: skillId });
    for (const r of [review('A', '1'), review('A', '1'), review('A', '2'), review('B', '1')]) addPendingReview(list, r);
    expect(list.map((p) => `${p.skillId}/${p.versionId}`)).toEqual(['A/1', 'A/2', 'B/1']);
    expect(pendingSkillCount(list)).toBe(2);
  });
});
