// Records of the agent scan, as the native scan commands write them.

export interface DetectionSource {
  kind: 'cli' | 'desktop' | 'ide';
  ide?: string;
}

export interface AgentInstance {
  instanceId: string;
  toolType: string;
  version: string | null;
  adapter: string;
  skillDirs: string[];
  configDir: string | null;
  binaryPath: string | null;
  detectionSources: DetectionSource[];
}

export interface ScanSource {
  path: string;
  kind: string;
}

export interface ScannedSkill {
  name: string;
  path: string;
  slug: string | null;
  icon: string | null;
  agentToolType: string;
  contentHash: string | null;
  directoryHash: string | null;
  version: string | null;
  description: string | null;
  source: 'tool_installed' | 'project';
  projectRoot: string | null;
  foreignStore: string | null;
  libraryLink: string | null;
  createdAt: number | null;
  modifiedAt: number | null;
}

export type ScanIssueCode =
  | 'permission_denied'
  | 'link_outside_root'
  | 'unreadable_skill'
  | 'unreadable_directory'
  | 'foreign_link_adopt_failed'
  | 'library_link_adopt_failed'
  | 'shared_root_link_skipped';

export interface ScanIssue {
  path: string;
  code: ScanIssueCode;
  message: string;
}

export interface ScanResult {
  agents: AgentInstance[];
  skills: ScannedSkill[];
  issues: ScanIssue[];
}

export interface SkillScanState {
  firstSeen: Record<string, number>;
  lastScanPaths: string[];
}
