// Agent scan, scan state, scan sources and the scan-folder watcher.
import { hasDesktopHost, invokeCommand } from './ipc';
import type { ScanResult, ScanSource, SkillScanState } from './records/scanRecords';

// Only project folders are ever sent: agent folders are the native side's own knowledge.
function projectSources(sources: readonly ScanSource[] = []): ScanSource[] {
  return sources.filter((source) => source.kind === 'project');
}

export function scanAgents(sources?: readonly ScanSource[]): Promise<ScanResult> {
  if (!hasDesktopHost()) return Promise.resolve({ agents: [], skills: [], issues: [] });
  return invokeCommand('scan_agents', { sources: projectSources(sources) });
}

// Outside the desktop host: the path without surrounding blanks and trailing separators.
function trimSourcePath(path: string): string {
  const trimmed = path.trim().replace(/[/\\]+$/, '');
  return trimmed === '' ? path : trimmed;
}

export function canonicalizeScanSourcePath(path: string): Promise<string> {
  if (!hasDesktopHost()) return Promise.resolve(trimSourcePath(path));
  return invokeCommand('canonicalize_scan_source_path', { path });
}

export function configureScanWatcher(sources: readonly ScanSource[]): Promise<number> {
  if (!hasDesktopHost()) return Promise.resolve(0);
  return invokeCommand('configure_scan_watcher', { sources: projectSources(sources) });
}

export function getSkillScanState(): Promise<SkillScanState> {
  if (!hasDesktopHost()) return Promise.resolve({ firstSeen: {}, lastScanPaths: [] });
  return invokeCommand('get_skill_scan_state');
}

export async function saveSkillScanState(
  firstSeen: Record<string, number>,
  lastScanPaths: readonly string[],
): Promise<void> {
  if (!hasDesktopHost()) return;
  await invokeCommand('save_skill_scan_state', { firstSeen, lastScanPaths });
}

export async function uninstallSkills(args: {
  paths: readonly string[];
  customRoots: readonly string[];
}): Promise<string[]> {
  return invokeCommand('uninstall_skills', { ...args });
}
