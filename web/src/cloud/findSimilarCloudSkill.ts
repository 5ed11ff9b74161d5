// Looks for a cloud skill of one space that resembles a local skill: same content, else the
// same front-matter slug, else the same name.
import type { SkillManifest } from '../host/records/manifestRecords';
import type { CatalogEntry } from './records';
import { readUploadFrontMatter } from './uploadFrontMatter';

export type SimilarReason = 'exact_content' | 'same_slug' | 'same_name';

export interface SimilarSkillMatch {
  catalogItem: CatalogEntry;
  reason: SimilarReason;
}

export function normalizeSkillName(name: string): string {
  return name.normalize('NFKC').trim().toLocaleLowerCase('en-US');
}

export async function findSimilarCloudSkill(
  name: string,
  workspaceId: string,
  skillPath: string,
  manifest: SkillManifest,
  catalogue: readonly CatalogEntry[],
): Promise<SimilarSkillMatch | null> {
  const entries = catalogue.filter((entry) => entry.skill.workspaceId === workspaceId);
  const sameContent = entries.find((entry) => entry.latestVersion?.contentHash === manifest.contentHash);
  if (sameContent !== undefined) return { catalogItem: sameContent, reason: 'exact_content' };
  // Only a slug the author wrote counts; a derived one never matches.
  const { slug } = await readUploadFrontMatter(skillPath, manifest);
  const sameSlug = slug === undefined ? undefined : entries.find((entry) => entry.skill.slug === slug);
  if (sameSlug !== undefined) return { catalogItem: sameSlug, reason: 'same_slug' };
  const wanted = normalizeSkillName(name);
  const sameName = entries.find((entry) => normalizeSkillName(entry.skill.name) === wanted);
  return sameName === undefined ? null : { catalogItem: sameName, reason: 'same_name' };
}
