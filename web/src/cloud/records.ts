// The records of the cloud service as the interface reads and sends them.
import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import type { SkillManifest } from '../host/records/manifestRecords';

export interface AuthUser {
  id: string;
  username?: string;
  email: string | null;
  phone: string | null;
  githubLogin: string | null;
  avatarUrl: string | null;
  [key: string]: unknown;
}

// A sign-in or renewal answer, kept as received. A session restored from local storage has no
// tokens.
export interface AuthSession {
  accessToken?: string;
  refreshToken?: string | null;
  expiresAt: string;
  user: AuthUser;
  [key: string]: unknown;
}

export type WorkspaceRole = 'owner' | 'admin' | 'member' | 'viewer';

export interface CloudWorkspace {
  id: string;
  workspaceType: CloudWorkspaceType;
  name: string;
  role: WorkspaceRole;
  memberCount: number;
  updatedAt: string;
  description: string | null;
  avatarUrl: string | null;
}

export interface WorkspaceMember {
  userId: string;
  username: string;
  email: string | null;
  githubLogin: string | null;
  avatarUrl: string | null;
  role: WorkspaceRole;
  joinedAt: string;
}

export interface InviteLink {
  role: Exclude<WorkspaceRole, 'owner'>;
  url: string;
  expiresAt: string;
}

export interface CloudSkill {
  id: string;
  workspaceId: string;
  createdByUserId: string;
  name: string;
  slug: string;
  description: string | null;
  visibility: string;
  latestVersionId: string | null;
  lifecycleStatus: string;
  deprecationReason: string | null;
  replacementSkillId: string | null;
  icon: string | null;
  tags: string[];
  updatedAt: string;
}

export interface CloudSkillVersion {
  id: string;
  skillId: string;
  versionNo: string | null;
  baseVersionId: string | null;
  contentHash: string;
  manifest: SkillManifest;
  releaseNotes: string | null;
  createdByUserId: string;
  createdByDisplayName: string | null;
  moderationStatus?: string;
  createdAt: string;
}

export interface VersionReview {
  status: string;
  labels: string[];
  retryAfterSeconds: number;
}

export interface CloudInstallation {
  id: string;
  skillId: string;
  workspaceId: string;
  deviceId: string;
  instanceId: string;
  toolType: string;
  localPath: string;
  status: string;
  installedVersionId: string;
  baseHash: string;
  updatedAt: string;
}

export interface CatalogEntry {
  skill: CloudSkill;
  latestVersion: CloudSkillVersion | null;
  installations: CloudInstallation[];
}

export interface SyncIndexEntry {
  skillId: string;
  name: string;
  slug: string;
  description: string | null;
  icon: string | null;
  tags: string[];
  latestVersionId: string;
  latestVersionNo: string | null;
  latestContentHash: string;
  hasExecutable: boolean;
}

export interface SystemAsset {
  id: string;
  key: string;
  blobRef: string;
}

export interface SystemPhase {
  phase: string;
}

export interface CloudConflict {
  id: string;
  status: string;
  skillId: string;
}

export type PublishOutcome =
  | { kind: 'published'; skill: CloudSkill }
  | { kind: 'pendingReview'; skillId: string; versionId: string; retryAfterSeconds: number };

export interface InstallPrompt {
  installUrl: string;
}

export interface VerificationCodeAnswer {
  retryAfterSeconds: number;
  developmentCode?: string;
}

export interface GithubDeviceStart {
  deviceCode: string;
  userCode: string;
  verificationUri: string;
  interval: number;
  expiresIn: number;
}

export interface GithubDevicePoll {
  status: string;
  session?: AuthSession;
  retryAfterSeconds?: number;
}

export type SignInChannel = 'phone' | 'email';

export interface DeviceRegistration {
  deviceId: string;
  name: string;
  os: string;
  clientVersion: string;
}

export interface AgentToolReport {
  instanceId: string;
  toolType: string;
  version: string | null;
  adapter: string;
  configDir: string | null;
  skillDirs: string[];
}

export interface InstallationPlace {
  deviceId: string;
  instanceId: string;
  localPath: string;
}

export interface NewCloudSkill {
  name: string;
  slug: string;
  description: string | null;
  icon?: string | null;
  tags: string[];
  // Ignored: the service receives every new skill as "private".
  visibility?: string;
}

export interface CloudSkillChange {
  name?: string;
  description?: string | null;
  tags?: string[];
  icon?: string | null;
}

export interface NewSkillVersion {
  baseVersionId?: string | null;
  contentHash: string;
  manifest: SkillManifest;
  deviceId: string;
  versionNo: string | null;
  releaseNotes: string | null;
}

export interface LocalPublication {
  name: string;
  slug: string;
  icon?: string | null;
  tags: string[];
  description?: string | null;
  sourceLocalPath: string;
  contentHash: string;
  manifest: SkillManifest;
  deviceId: string;
}

export interface NewWorkspace {
  name: string;
  workspaceType: 'team' | 'creator';
  description?: string | null;
  avatarBlobHash?: string | null;
}

export interface WorkspaceChange {
  name: string;
  description: string | null;
  avatarBlobHash?: string | null;
}
