// The background half of a claim: each skill's folders prepared for upload, one skill at a time,
// then all of them compared with the cloud skills of the target space.
import { prepareSkillUpload } from '../host/skillFileCommands';
import type { ClaimEntry, ClaimLocalSkill, SimilarConflict } from './claimPlan';
import { findSimilarCloudSkill } from './findSimilarCloudSkill';
import type { CatalogEntry } from './records';
import { listSkillCatalog } from './skillEndpoints';

export interface PreparedClaim {
  entries: ClaimEntry[];
  conflicts: SimilarConflict[];
}

export async function prepareClaim(
  skills: readonly ClaimLocalSkill[],
  space: string | null,
  failure: () => Error,
): Promise<PreparedClaim> {
  const entries: ClaimEntry[] = [];
  for (const skill of skills) {
    const results = await prepareSkillUpload(skill.paths);
    if (!Array.isArray(results) || results.length !== skill.paths.length) throw failure();
    entries.push({ skill, prepared: skill.paths.map((path, index) => ({ path, manifest: results[index]!.manifest })) });
  }
  const catalogue: CatalogEntry[] = space === null ? [] : await listSkillCatalog(space);
  const matches = await Promise.all(
    entries.map((entry) => {
      const first = entry.prepared[0]!;
      return findSimilarCloudSkill(entry.skill.name, space ?? '', first.path, first.manifest, catalogue);
    }),
  );
  const conflicts: SimilarConflict[] = [];
  entries.forEach((entry, entryIndex) => {
    const candidate = matches[entryIndex];
    if (candidate) conflicts.push({ entryIndex, localSkillName: entry.skill.name, candidate });
    else entry.claimTarget = { kind: 'create_new' };
  });
  return { entries, conflicts };
}
