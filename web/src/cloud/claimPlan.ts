// The claim of local skills in progress: what was prepared for each skill, the similar cloud
// skills still to decide on, and how far each skill got (taken into the library, manifest of
// its library folder). A failed claim keeps its plan so that a new confirmation resumes it.
import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import type { SkillManifest } from '../host/records/manifestRecords';
import type { SimilarSkillMatch } from './findSimilarCloudSkill';
import type { IngestRow } from './ingestRow';

export interface ClaimObservation {
  path: string;
  projectRoot?: string | null;
}

// A skill found on this computer, as the device page's scan view gives it.
export interface ClaimLocalSkill {
  id: string;
  name: string;
  description: string | null;
  version: string | null;
  icon?: string | null;
  contentHash: string | null;
  paths: string[];
  observations: ClaimObservation[];
}

export interface ClaimSpace {
  workspaceId?: string | null;
  workspaceType?: CloudWorkspaceType | null;
}

export type ClaimTarget = { kind: 'create_new' } | { kind: 'overwrite'; cloudSkillId: string };

export interface PreparedFolder {
  path: string;
  manifest: SkillManifest;
}

export interface ClaimEntry {
  skill: ClaimLocalSkill;
  prepared: PreparedFolder[];
  claimTarget?: ClaimTarget;
}

export interface SimilarConflict {
  entryIndex: number;
  localSkillName: string;
  candidate: SimilarSkillMatch;
}

export interface IngestedSkill {
  librarySkillId: string;
  libraryPath: string;
  iconBlobRef: string | null;
  tags: string[];
  displayName: string;
  displayDescription: string | null;
  displayVersion: string | null;
}

export interface ClaimProgress {
  entry: ClaimEntry;
  ingested?: IngestedSkill;
  manifest?: SkillManifest;
}

export interface ClaimPlan {
  rows: IngestRow[];
  changeNote: string | null;
  target: ClaimSpace | undefined;
  conflicts: SimilarConflict[];
  progress: ClaimProgress[];
}

// One skill of the batch handed to the page's upload.
export interface ClaimBatchEntry {
  skill: ClaimLocalSkill;
  preparedFolders: PreparedFolder[];
  library: {
    librarySkillId: string;
    libraryPath: string;
    cloudSkillId: string | null;
    workspaceId: string;
    workspaceType: CloudWorkspaceType;
    iconBlobRef: string | null;
    tags: string[];
  };
}

// Resolves to the library skill ids whose upload failed.
export type ClaimResolver = (
  batch: ClaimBatchEntry[],
  mode: 'claim',
  versionText: string,
  changeNote: string | null,
) => Promise<string[]>;
