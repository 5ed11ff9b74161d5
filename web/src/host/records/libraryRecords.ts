// Library skills, their deployments and the results of library operations.

export type DeploymentScope = 'agent_global' | 'project';
export type DeploymentMode = 'copy' | 'symlink';
export type CloudWorkspaceType = 'personal' | 'team' | 'creator';
export type ActionState = 'idle' | 'can_update' | 'can_upload' | 'conflict';
export type ListingSyncState = 'not_uploaded' | 'synced' | 'stale';
export type LinkReplacedAction = 'keep_target' | 'use_library' | 'keep_both';
export type ProjectDivergenceAction = LinkReplacedAction;

export interface AttributionRecord {
  ownerUserId: string;
  cloudSkillId: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  baseVersion: string;
  baseHash: string;
  latestCloudVersion: string;
  latestCloudHash: string;
  [key: string]: unknown;
}

export interface DeploymentRecord {
  id: string;
  librarySkillId: string;
  targetPath: string;
  scope: DeploymentScope;
  agentInstanceId: string | null;
  toolType: string | null;
  projectId: string | null;
  projectRoot: string | null;
  mode: DeploymentMode;
  deployedHash: string;
  healthStatus: string;
  fallbackReason: string | null;
  lastError: string | null;
  lastCheckedAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface LibrarySkillListItem {
  id: string;
  slug: string;
  relPath: string;
  title: string;
  description: string | null;
  version: string | null;
  icon: string | null;
  iconBlobRef: string | null;
  iconSource: string | null;
  contentHash: string;
  manifestJson: string | null;
  displayName: string | null;
  displayDescription: string | null;
  displayVersion: string | null;
  tags: string[];
  createdAt: string;
  updatedAt: string;
  attribution: AttributionRecord | null;
  attributionWorkspaceIds: string[];
  actionState: ActionState;
  listingSyncState: ListingSyncState;
  source: 'local' | 'personal' | 'team';
  libraryPath: string;
  createdAtMs: number | null;
  modifiedAtMs: number | null;
  deployments: DeploymentRecord[];
}

export interface DeploymentOutcome {
  targetKind: DeploymentScope;
  targetInstanceId: string | null;
  targetProjectRoot: string | null;
  deploymentId: string;
  targetPath: string;
  success: boolean;
  error: string | null;
}

export interface ProjectDeploymentResult {
  deploymentId: string;
  targetPath: string;
  status: string;
}

export interface LinkReplacedResolution {
  deploymentId: string;
  targetPath: string;
  action: LinkReplacedAction;
  preservedPath: string | null;
  deploymentRemoved: boolean;
}

export interface IngestOverrides {
  displayName?: string;
  displayDescription?: string;
  displayVersion?: string;
  icon?: string;
  iconBlobRef?: string;
  tags?: string[];
}

export interface IngestResult {
  librarySkillId: string;
  slug: string;
  libraryPath: string;
  ingestedPaths: string[];
  frozenPaths: string[];
  icon: string | null;
  iconBlobRef: string | null;
  iconSource: string | null;
  tags: string[];
}

export interface CopyToAgentsResult {
  copied: string[];
  errors: string[];
}

export interface SpaceForkResult {
  librarySkillId: string;
  slug: string;
  relPath: string;
  libraryPath: string;
}

export interface SpaceRelocateResult extends SpaceForkResult {
  relinked: number;
  alreadyInPlace: boolean;
}

export interface SnapshotPublishResult {
  librarySkillId: string;
  slug: string;
  relPath: string;
  libraryPath: string;
  contentHash: string;
  reused: boolean;
}
