// The detail of a cloud skill of a space as the detail views show it: the skill, its latest
// version's manifest and the list of its versions.
import type { SkillManifest } from '../host/records/manifestRecords';
import { msg } from './messages';
import type { CatalogEntry, CloudInstallation, CloudSkillVersion } from './records';
import { listSkillVersions } from './skillEndpoints';

export interface CloudSkillDetail {
  skill: {
    id: string;
    name: string;
    icon: string | null;
    description: string | null;
    version: string | null;
    tags: string[];
    displayDescription: string | null;
    modifiedAt: string | null;
    sourceBadge: null;
    hasCloudPointer: false;
    cloudMissing: false;
  };
  manifest: SkillManifest;
  cloudVersions: CloudSkillVersion[];
  fileChanges: null;
  installations: CloudInstallation[];
}

export async function loadCloudSkillDetail(entry: CatalogEntry, workspaceId: string): Promise<CloudSkillDetail> {
  const latest = entry.latestVersion;
  if (latest === null) throw new Error(msg.noAvailableVersion);
  const versions = await listSkillVersions(workspaceId, entry.skill.id);
  const { skill } = entry;
  return {
    skill: {
      id: skill.id,
      name: skill.name,
      icon: skill.icon ?? null,
      description: skill.description ?? null,
      version: latest.versionNo ?? null,
      tags: skill.tags ?? [],
      displayDescription: skill.description ? skill.description : null,
      modifiedAt: skill.updatedAt ?? null,
      sourceBadge: null,
      hasCloudPointer: false,
      cloudMissing: false,
    },
    manifest: latest.manifest,
    cloudVersions: versions,
    fileChanges: null,
    installations: entry.installations,
  };
}
