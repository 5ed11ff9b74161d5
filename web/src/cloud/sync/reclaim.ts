// Reclaim: re-linking library skills with their cloud skills after a reinstall or on a new device.
// What is sent to the native side, the key of one reconciliation, and the decisions built from the
// native side's candidates.
import { confirmLibraryCloudClaims, reconcileLibraryCloudClaims } from '../../host/cloudCommands';
import type {
  ClaimConflict,
  ClaimMatch,
  ClaimsResult,
  CloudClaimConfirmation,
  CloudReclaimWorkspace,
  CloudVersionRef,
} from '../../host/records/cloudRecords';
import type { CloudWorkspaceType } from '../../host/records/libraryRecords';
import type { CloudSkill, CloudSkillVersion } from '../records';
import { listSkillVersions } from '../skillEndpoints';

export interface ReclaimSpace {
  id: string;
  workspaceType: CloudWorkspaceType;
}

type LatestVersions = ReadonlyMap<string, Pick<CloudSkillVersion, 'id' | 'versionNo' | 'contentHash'>>;

// Per space in the given order, its cloud skills that have a latest version.
export function reclaimWorkspaces(
  workspaces: readonly ReclaimSpace[],
  cloudSkills: readonly CloudSkill[],
  latestVersionsByCloudSkillId: LatestVersions,
): CloudReclaimWorkspace[] {
  return workspaces.map((workspace) => ({
    workspaceId: workspace.id,
    workspaceType: workspace.workspaceType,
    skills: cloudSkills.flatMap((skill) => {
      const latest = latestVersionsByCloudSkillId.get(skill.id);
      if (skill.workspaceId !== workspace.id || latest === undefined) return [];
      return [
        {
          cloudSkillId: skill.id,
          slug: skill.slug,
          latestVersionId: latest.id,
          latestVersionNo: latest.versionNo,
          latestHash: latest.contentHash,
          listing: {
            name: skill.name,
            description: skill.description,
            icon: skill.icon,
            version: latest.versionNo,
            tags: skill.tags ?? [],
          },
        },
      ];
    }),
  }));
}

// The user id, the sorted space ids and the sorted cloud skill ids; null without a user.
export function reclaimRunKey(
  ownerUserId: string | null,
  workspaces: readonly { id: string }[],
  cloudSkills: readonly { id: string }[],
): string | null {
  if (ownerUserId === null) return null;
  const spaces = workspaces.map((w) => w.id).sort().join(',');
  const skills = cloudSkills.map((s) => s.id).sort().join(',');
  return [ownerUserId, spaces, skills].join('\u0000');
}

// A candidate the user passed over stays away until its local or cloud content changes.
export function dismissalKey(candidate: ClaimConflict): string {
  return [candidate.relPath, candidate.cloudSkillId, candidate.localHash, candidate.cloudLatestHash].join('\u0000');
}

export interface BaseVersion {
  id: string;
  versionNo: string | null;
  contentHash: string;
}

export function claimDecision(
  candidate: ClaimConflict,
  base: BaseVersion,
  versions: CloudVersionRef[] = [],
): CloudClaimConfirmation {
  const listing =
    candidate.listing === null
      ? null
      : { ...candidate.listing, version: base.versionNo ?? candidate.listing.version };
  return {
    relPath: candidate.relPath,
    workspaceId: candidate.workspaceId,
    workspaceType: candidate.workspaceType,
    cloudSkillId: candidate.cloudSkillId,
    cloudSlug: candidate.cloudSlug,
    localHash: candidate.localHash,
    latestVersionId: candidate.cloudLatestVersionId,
    latestVersionNo: candidate.cloudLatestVersionNo,
    latestHash: candidate.cloudLatestHash,
    baseVersionId: base.id,
    baseVersionNo: base.versionNo,
    baseHash: base.contentHash,
    versions,
    listing,
    action: 'associate',
  };
}

// The candidate as linked by the user: the cloud's latest version becomes its base.
export function latestClaimDecision(candidate: ClaimConflict): CloudClaimConfirmation {
  return claimDecision(candidate, {
    id: candidate.cloudLatestVersionId,
    versionNo: candidate.cloudLatestVersionNo,
    contentHash: candidate.cloudLatestHash,
  });
}

// A candidate whose local content equals one of its cloud skill's versions is linked with that
// version as base and the whole version list. Looks the versions up one candidate at a time and
// stops as soon as `stillCurrent` says the result is no longer wanted; a failed lookup leaves the
// candidate for the user.
export async function automaticDecisions(
  candidates: readonly ClaimConflict[],
  stillCurrent: () => boolean,
): Promise<CloudClaimConfirmation[]> {
  const decisions: CloudClaimConfirmation[] = [];
  for (const candidate of candidates) {
    if (!stillCurrent()) return decisions;
    let versions: CloudSkillVersion[];
    try {
      versions = await listSkillVersions(candidate.workspaceId, candidate.cloudSkillId);
    } catch {
      continue;
    }
    const match = versions.find((version) => version.contentHash === candidate.localHash);
    if (match === undefined) continue;
    const refs = versions.map((v) => ({ versionId: v.id, versionNo: v.versionNo, contentHash: v.contentHash }));
    decisions.push(claimDecision(candidate, match, refs));
  }
  return decisions;
}

// Confirms the decisions; a failure counts as nothing claimed.
export async function confirmQuietly(ownerUserId: string, decisions: CloudClaimConfirmation[]): Promise<ClaimMatch[]> {
  if (decisions.length === 0) return [];
  try {
    return (await confirmLibraryCloudClaims({ ownerUserId, decisions })).claimed;
  } catch {
    return [];
  }
}

export interface Reconciliation {
  result: ClaimsResult;
  // The entries still waiting for the user's decision.
  remaining: ClaimConflict[];
  // Linked by the native side at once, plus linked here by a matching version.
  claimed: number;
}

// Reconciles the library with the spaces, then links by itself every entry whose content matches
// a version of its cloud skill. Null as soon as `stillCurrent` says the answer is no longer
// wanted; fails with the reconciliation's failure.
export async function reconcileAndLink(
  ownerUserId: string,
  workspaces: CloudReclaimWorkspace[],
  stillCurrent: () => boolean,
): Promise<Reconciliation | null> {
  const result = await reconcileLibraryCloudClaims({ ownerUserId, workspaces });
  if (!stillCurrent()) return null;
  const decisions = await automaticDecisions(result.needsConfirmation, stillCurrent);
  if (!stillCurrent()) return null;
  const linked = await confirmQuietly(ownerUserId, decisions);
  if (!stillCurrent()) return null;
  const linkedPaths = new Set(linked.map((claim) => claim.relPath));
  return {
    result,
    remaining: result.needsConfirmation.filter((entry) => !linkedPaths.has(entry.relPath)),
    claimed: result.claimed.length + linked.length,
  };
}
