// The publishable form of a device card: the primary observation's folder and content hash, every
// folder the skill was seen in with their project roots, and the library's identity when it has one.
import { describe, expect, it } from 'vitest';

import type { DeviceSkillRecord, LibraryInfo } from '../../skills/deviceRecords';
import type { SkillObservation, SkillView } from '../../skills/skillViews';
import { devicePublishableOf } from './useDevicePublish';

const observation = (path: string, contentHash: string | null, projectRoot: string | null = null): SkillObservation =>
  ({ path, contentHash, directoryHash: null, agentToolType: null, projectRoot, createdAt: null, modifiedAt: null }) as SkillObservation;

const record = (observations: SkillObservation[], contentHash: string | null, library?: Partial<LibraryInfo>): DeviceSkillRecord =>
  ({
    skill: { id: 'view-1', name: 'PDF', description: 'Reads PDFs', contentHash, observations, paths: observations.map((o) => o.path) } as unknown as SkillView,
    library: library as LibraryInfo | undefined,
    source: 'local',
  }) as DeviceSkillRecord;

describe('devicePublishableOf', () => {
  it('a scanned skill: the observation matching its hash is primary; all folders and project roots go along; no library', () => {
    const skill = devicePublishableOf(record([observation('/a/pdf', 'h1'), observation('/shop/.codex/pdf', 'h2', '/shop')], 'h2'));
    expect(skill).toEqual({
      source: 'local', id: 'view-1', name: 'PDF', description: 'Reads PDFs', contentHash: 'h2', path: '/shop/.codex/pdf',
      paths: ['/a/pdf', '/shop/.codex/pdf'], projectRoots: { '/shop/.codex/pdf': '/shop' },
      librarySkillId: null, libraryPath: null, iconBlobRef: null, tags: [],
    });
  });

  it('a library skill carries its id, folder, icon reference and tags', () => {
    const skill = devicePublishableOf(
      record([observation('/a/pdf', 'h1')], 'h1', { librarySkillId: 'lib-1', libraryPath: '/lib/pdf', iconBlobRef: 'blob:x', tags: ['dev'] }),
    );
    expect(skill).toMatchObject({ librarySkillId: 'lib-1', libraryPath: '/lib/pdf', iconBlobRef: 'blob:x', tags: ['dev'], path: '/a/pdf' });
  });

  it('nothing to publish without an observation that has a folder and a content hash', () => {
    expect(devicePublishableOf(record([observation('/a/pdf', null)], null))).toBeNull();
    expect(devicePublishableOf(record([], 'h1'))).toBeNull();
  });
});
