// The service's state, all in memory: users and their tokens, spaces with members and invitations,
// skills with versions and reviews, blobs, devices, installations, conflicts and system assets.
// The `*View` functions give the records in the shapes the client reads.
import { createHash, randomUUID } from 'node:crypto';

export type Role = 'owner' | 'admin' | 'member' | 'viewer';
export type WorkspaceType = 'personal' | 'team' | 'creator';

export interface User {
  id: string;
  username: string;
  email: string | null;
  phone: string | null;
  githubLogin: string | null;
  avatarUrl: string | null;
}

export interface Member {
  role: Role;
  joinedAt: string;
}

export interface InviteLink {
  role: Role;
  url: string;
  expiresAt: string;
}

export interface Workspace {
  id: string;
  workspaceType: WorkspaceType;
  name: string;
  description: string | null;
  avatarBlobHash: string | null;
  updatedAt: string;
  members: Map<string, Member>;
  inviteLink: InviteLink | null;
}

export interface Skill {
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

export interface ManifestFile {
  path: string;
  blobHash: string;
  size: number;
  mime: string | null;
  executable: boolean;
}

export interface Manifest {
  rootPath: string;
  contentHash: string;
  totalSize: number;
  files: ManifestFile[];
}

export type ReviewStatus = 'pending' | 'approved' | 'rejected';

export interface Review {
  status: ReviewStatus;
  labels: string[];
  // Polls of the review answer still to come before `finalStatus` takes over.
  pollsLeft: number;
  finalStatus: ReviewStatus;
  finalLabels: string[];
  retryAfterSeconds: number;
}

export interface Version {
  id: string;
  skillId: string;
  versionNo: string | null;
  baseVersionId: string | null;
  contentHash: string;
  manifest: Manifest;
  releaseNotes: string | null;
  createdByUserId: string;
  createdByDisplayName: string | null;
  createdAt: string;
  review: Review;
}

export interface Device {
  deviceId: string;
  userId: string;
  name: string;
  os: string;
  clientVersion: string;
  agentTools: Map<string, Record<string, unknown>>;
}

export interface Installation {
  id: string;
  skillId: string;
  workspaceId: string;
  deviceId: string;
  instanceId: string;
  toolType: string | null;
  localPath: string;
  status: string;
  installedVersionId: string | null;
  baseHash: string | null;
  updatedAt: string;
  errorCode: string | null;
}

export interface SystemAsset {
  id: string;
  type: string;
  key: string;
  blobRef: string;
}

export interface Conflict {
  id: string;
  status: string;
  skillId: string;
  userId: string;
  resolution: string | null;
}

export interface GithubDevice {
  deviceCode: string;
  userCode: string;
  expiresAtMs: number;
  authorizedUserId: string | null;
}

// What the next content review of a matching request decides.
export interface ReviewOutcome {
  // The route the outcome is for ("createCloudSkill", "publishFromLocal", ...); any when absent.
  route?: string;
  // The space whose requests it is for; any when absent.
  workspaceId?: string;
  decision: 'approve' | 'reject' | 'pending';
  labels?: string[];
  files?: string[];
  riskLevel?: string;
  // For "pending": polls that still answer pending, then the final status.
  polls?: number;
  finalStatus?: 'approved' | 'rejected';
  retryAfterSeconds?: number;
}

export interface Model {
  users: Map<string, User>;
  accessTokens: Map<string, { userId: string; expiresAtMs: number }>;
  refreshTokens: Map<string, string>;
  accessTtlSeconds: number;
  verificationCodes: Map<string, string>;
  githubDevices: Map<string, GithubDevice>;
  workspaces: Map<string, Workspace>;
  skills: Map<string, Skill>;
  versions: Map<string, Version>;
  blobs: Map<string, Buffer>;
  devices: Map<string, Device>;
  rejectedDeviceIds: Set<string>;
  installations: Map<string, Installation>;
  systemAssets: SystemAsset[];
  conflicts: Map<string, Conflict>;
  phase: string;
  reviewOutcomes: ReviewOutcome[];
}

export function emptyModel(): Model {
  return {
    users: new Map(),
    accessTokens: new Map(),
    refreshTokens: new Map(),
    accessTtlSeconds: 3600,
    verificationCodes: new Map(),
    githubDevices: new Map(),
    workspaces: new Map(),
    skills: new Map(),
    versions: new Map(),
    blobs: new Map(),
    devices: new Map(),
    rejectedDeviceIds: new Set(),
    installations: new Map(),
    systemAssets: [],
    conflicts: new Map(),
    phase: 'beta',
    reviewOutcomes: [],
  };
}

export const newId = (): string => randomUUID();

export function sha256Hex(content: Buffer): string {
  return createHash('sha256').update(content).digest('hex');
}

export const isSha256Hex = (text: string): boolean => /^[0-9a-f]{64}$/.test(text);

// One digest over every entry, in list order: path, NUL, blob hash, NUL, size as 8 bytes LE.
export function contentHashOf(files: readonly ManifestFile[]): string {
  const hash = createHash('sha256');
  for (const file of files) {
    const size = Buffer.alloc(8);
    size.writeBigUInt64LE(BigInt(file.size));
    hash.update(Buffer.from(file.path, 'utf8'));
    hash.update(Buffer.from([0]));
    hash.update(Buffer.from(file.blobHash, 'utf8'));
    hash.update(Buffer.from([0]));
    hash.update(size);
  }
  return hash.digest('hex');
}

export function userView(user: User): Record<string, unknown> {
  return {
    id: user.id,
    username: user.username,
    email: user.email,
    phone: user.phone,
    githubLogin: user.githubLogin,
    avatarUrl: user.avatarUrl,
  };
}

export function workspaceView(workspace: Workspace, userId: string): Record<string, unknown> {
  return {
    id: workspace.id,
    workspaceType: workspace.workspaceType,
    name: workspace.name,
    role: workspace.members.get(userId)?.role ?? null,
    memberCount: workspace.members.size,
    updatedAt: workspace.updatedAt,
    description: workspace.description,
    avatarUrl: workspace.avatarBlobHash === null ? null : `/v1/workspaces/${workspace.id}/avatar`,
  };
}

export function skillView(skill: Skill): Record<string, unknown> {
  return { ...skill, tags: [...skill.tags] };
}

export function versionView(version: Version): Record<string, unknown> {
  const { review, ...rest } = version;
  return { ...rest, moderationStatus: review.status };
}

export function installationView(installation: Installation): Record<string, unknown> {
  const { errorCode: _errorCode, ...rest } = installation;
  return rest;
}
