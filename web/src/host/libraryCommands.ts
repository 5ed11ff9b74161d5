// The skill library: listing, ingest, spaces and display metadata.
import { invokeCommand } from './ipc';
import type {
  CopyToAgentsResult,
  IngestOverrides,
  IngestResult,
  LibrarySkillListItem,
  SnapshotPublishResult,
  SpaceForkResult,
  SpaceRelocateResult,
} from './records/libraryRecords';

export function listLibrarySkills(
  refreshStatus: boolean,
  ownerUserId: string | null,
): Promise<LibrarySkillListItem[]> {
  return invokeCommand('list_library_skills', { refreshStatus, ownerUserId });
}

export function migrateLibraryEntitiesToSpaces(ownerUserId: string): Promise<string> {
  return invokeCommand('migrate_library_entities_to_spaces', { ownerUserId });
}

export function ingestSkillIntoLibrary(args: {
  paths: readonly string[];
  projectRoots: Record<string, string>;
  overrides?: IngestOverrides;
  workspaceId: string;
}): Promise<IngestResult> {
  const { overrides, ...rest } = args;
  const hasOverrides = overrides !== undefined && Object.keys(overrides).length > 0;
  return invokeCommand('ingest_skill_into_library', hasOverrides ? { ...rest, overrides } : rest);
}

export function snapshotLibrarySkillToWorkspace(args: {
  ownerUserId?: string;
  cloudSkillId?: string;
  librarySkillId?: string;
  workspaceId: string;
}): Promise<SnapshotPublishResult> {
  return invokeCommand('snapshot_library_skill_to_workspace', { ...args });
}

export function relocateLibrarySkillToSpace(args: {
  librarySkillId: string;
  workspaceId: string;
}): Promise<SpaceRelocateResult> {
  return invokeCommand('relocate_library_skill_to_space', { ...args });
}

export function forkLibrarySkillToSpace(args: {
  librarySkillId: string;
  workspaceId: string;
}): Promise<SpaceForkResult> {
  return invokeCommand('fork_library_skill_to_space', { ...args });
}

export function copySkillToAgents(args: {
  sourcePath: string;
  agentInstanceIds: readonly string[];
}): Promise<CopyToAgentsResult> {
  return invokeCommand('copy_skill_to_agents', { ...args });
}

export function setLibrarySkillDisplayMetadata(args: {
  librarySkillId: string;
  displayName?: string;
  displayDescription?: string;
  displayVersion?: string;
  tags?: readonly string[];
}): Promise<unknown> {
  return invokeCommand('set_library_skill_display_metadata', { ...args });
}

export function removeFromLibrary(librarySkillId: string): Promise<unknown> {
  return invokeCommand('remove_from_library', { librarySkillId });
}
