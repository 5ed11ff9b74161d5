// What the skill detail page is given: the skill in its context, its manifest, its cloud versions
// and its changes against the base version; and what it reads of a device record.
import type { ManifestFile, SkillManifest } from '../../host/records/manifestRecords';
import type { FileChanges } from '../fileChanges';

export type DetailContext = 'device' | 'cloud';
export type SourceBadge = 'personal' | 'team' | 'creator';

export interface DetailVersion {
  id: string;
  versionNo: string | null;
  createdAt: string;
  releaseNotes: string | null;
  createdByDisplayName: string | null;
  manifest?: SkillManifest | null;
}

export interface SkillDetail {
  skill: {
    id: string;
    name: string;
    icon: string | null;
    description: string | null;
    version: string | null;
    tags: string[];
    displayDescription: string | null;
    modifiedAt: number | string | null;
    sourceBadge: SourceBadge | null;
    hasCloudPointer: boolean;
    cloudMissing: boolean;
  };
  manifest: SkillManifest;
  cloudVersions: DetailVersion[];
  fileChanges: FileChanges | null;
  installations: unknown[];
}

// The parts of a device skill record the page looks at.
export interface DetailRecord {
  source: 'local' | 'personal' | 'team';
  actionState: 'idle' | 'can_update' | 'can_upload' | 'conflict';
  cloudMissing: boolean;
  library?: {
    librarySkillId: string;
    cloudSkillId: string | null;
    baseVersion: string | null;
    workspaceType: SourceBadge | null;
  } | null;
}

export type FileReader = (file: ManifestFile) => Promise<Uint8Array>;

// The overview document: the first manifest file named SKILL.md, at the root or in any folder.
export function skillDocumentPath(manifest: SkillManifest): string | null {
  return manifest.files.find((file) => /(^|[/\\])skill\.md$/i.test(file.path))?.path ?? null;
}

// Newest first by their creation text.
export function sortedVersions(versions: readonly DetailVersion[]): DetailVersion[] {
  return [...versions].sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}

// The version the local copy stands on: in the device context the library's base version, else
// (and when that is not listed) the newest.
export function currentVersionOf(
  versions: readonly DetailVersion[],
  context: DetailContext,
  baseVersion: string | null | undefined,
): DetailVersion | null {
  const sorted = sortedVersions(versions);
  if (context === 'device' && baseVersion) {
    const base = sorted.find((version) => version.id === baseVersion || version.versionNo === baseVersion);
    if (base !== undefined) return base;
  }
  return sorted[0] ?? null;
}

const pad = (value: number) => String(value).padStart(2, '0');

// "2024.03.07 09:05" in local time; an unreadable date gives an empty text.
export function versionDateText(createdAt: string): string {
  const date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) return '';
  return `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
