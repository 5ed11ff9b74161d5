// What the interface hands the native side about cloud skills, and the claim results.
import type { CloudWorkspaceType, DeploymentOutcome } from './libraryRecords';

export interface CloudSkillListing {
  name: string | null;
  description: string | null;
  icon: string | null;
  version: string | null;
  tags: string[] | null;
}

export interface CloudInstallResult {
  librarySkillId: string;
  deployments: DeploymentOutcome[];
}

export interface LibraryCloudObservation {
  cloudSkillId: string;
  latestVersion: string;
  latestHash: string;
}

export interface CloudVersionRef {
  versionId: string;
  versionNo: string | null;
  contentHash: string;
}

export interface CloudReclaimSkill {
  cloudSkillId: string;
  slug: string;
  latestVersionId: string;
  latestHash: string;
  latestVersionNo?: string | null;
  listing?: CloudSkillListing | null;
  versions?: CloudVersionRef[];
}

export interface CloudReclaimWorkspace {
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  skills: CloudReclaimSkill[];
}

export interface CloudClaimConfirmation {
  relPath: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  cloudSkillId: string;
  cloudSlug: string;
  localHash: string;
  latestVersionId: string;
  latestVersionNo: string | null;
  latestHash: string;
  baseVersionId: string;
  baseVersionNo: string | null;
  baseHash: string;
  versions: CloudVersionRef[];
  listing: CloudSkillListing | null;
  action: 'associate' | 'defer';
}

export interface ClaimMatch {
  relPath: string;
  slug: string;
  workspaceId: string;
  cloudSkillId: string;
  versionId: string;
  versionNo: string | null;
  matchKind: 'latest' | 'older';
}

export interface ClaimConflict {
  relPath: string;
  localTitle: string;
  slug: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  cloudSkillId: string;
  cloudSkillName: string | null;
  cloudSlug: string;
  localHash: string;
  localUpdatedAt: string;
  cloudLatestVersionId: string;
  cloudLatestVersionNo: string | null;
  cloudLatestHash: string;
  listing: CloudSkillListing | null;
}

export interface CloudMissingSkill {
  relPath: string;
  localTitle: string;
  slug: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  localHash: string;
}

export interface ClaimError {
  relPath: string | null;
  message: string;
}

export interface ClaimsResult {
  claimed: ClaimMatch[];
  createdRecords: number;
  needsConfirmation: ClaimConflict[];
  conflicts: ClaimConflict[];
  cloudMissing: CloudMissingSkill[];
  skippedWorkspaces: string[];
  errors: ClaimError[];
}

export interface DownloadedUpdate {
  version: string;
  filePath: string;
  size: number;
}
