// The entries of the sidebar's local list: agent tools (global scope) or project folders (project
// scope), each with the number of skills found there, in the user's saved order.
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { AgentInstance, ScanSource, ScannedSkill } from '../../host/records/scanRecords';
import { pathBaseName } from '../../host/sourcePaths';
import { computerPictureUrl, folderPictureUrl } from '../../kit/pictures';
import { agentDisplayName, agentIconUrl } from '../../skills/agentTools';
import { groupScannedSkills, isProjectOnly } from '../../skills/skillViews';
import { applySavedOrder } from '../../stores/sidebarOrder';
import type { Platform } from '../platform';

export interface ScopeEntry {
  value: string;
  label: string;
  count: number;
  iconUrl: string; // empty: a letter badge
}

export const globalScopeValue = '__all__';

const zhCollator = new Intl.Collator('zh-CN');

function deploymentTargets(views: readonly LibrarySkillListItem[]): Set<string> {
  return new Set(views.flatMap((view) => view.deployments.map((deployment) => deployment.targetPath)));
}

function bump(counts: Map<string, number>, key: string): void {
  counts.set(key, (counts.get(key) ?? 0) + 1);
}

export function toolEntries(
  libraryViews: readonly LibrarySkillListItem[],
  scannedSkills: readonly ScannedSkill[],
  detectedAgents: readonly AgentInstance[],
): ScopeEntry[] {
  const counts = new Map<string, number>();
  const targets = deploymentTargets(libraryViews);
  for (const view of libraryViews) {
    for (const deployment of view.deployments) {
      if (deployment.toolType !== null && deployment.toolType !== '') bump(counts, deployment.toolType);
    }
  }
  for (const view of groupScannedSkills(scannedSkills)) {
    if (isProjectOnly(view)) continue;
    for (const observation of view.observations) {
      const tool = observation.agentToolType;
      if (tool !== null && tool !== '' && !targets.has(observation.path)) bump(counts, tool);
    }
  }
  for (const agent of detectedAgents) {
    if (!counts.has(agent.toolType)) counts.set(agent.toolType, 0);
  }
  return [...counts]
    .map(([toolType, count]) => ({
      value: toolType,
      label: agentDisplayName(toolType),
      count,
      iconUrl: agentIconUrl(toolType),
    }))
    .sort((a, b) => zhCollator.compare(a.label, b.label));
}

export function globalEntry(
  libraryViews: readonly LibrarySkillListItem[],
  label: string,
  platform: Platform,
): ScopeEntry {
  return { value: globalScopeValue, label, count: libraryViews.length, iconUrl: computerPictureUrl(platform) };
}

export function projectEntries(
  libraryViews: readonly LibrarySkillListItem[],
  scannedSkills: readonly ScannedSkill[],
  scanSources: readonly ScanSource[],
  platform: Platform,
): ScopeEntry[] {
  const counts = new Map<string, number>();
  const targets = deploymentTargets(libraryViews);
  for (const view of libraryViews) {
    const roots = new Set(
      view.deployments
        .filter((deployment) => deployment.scope === 'project' && deployment.projectRoot !== null)
        .map((deployment) => deployment.projectRoot as string),
    );
    for (const root of roots) bump(counts, root);
  }
  for (const view of groupScannedSkills(scannedSkills)) {
    if (view.projectRoots.length === 0) continue;
    if (view.observations.some((observation) => targets.has(observation.path))) continue;
    for (const root of view.projectRoots) bump(counts, root);
  }
  for (const source of scanSources) {
    if (!counts.has(source.path)) counts.set(source.path, 0);
  }
  const folder = folderPictureUrl(platform);
  return [...counts]
    .map(([path, count]) => ({ value: path, label: pathBaseName(path), count, iconUrl: folder }))
    .sort((a, b) => zhCollator.compare(a.label, b.label));
}

// The entries in the saved order: entries the saved list does not know come first.
export function orderScopeEntries(entries: readonly ScopeEntry[], saved: readonly string[]): ScopeEntry[] {
  const byValue = new Map(entries.map((entry) => [entry.value, entry]));
  return applySavedOrder(
    entries.map((entry) => entry.value),
    saved,
  ).map((value) => byValue.get(value) as ScopeEntry);
}

// While collapsed only entries with skills are shown.
export function shownScopeEntries(entries: readonly ScopeEntry[], collapsed: boolean): ScopeEntry[] {
  return collapsed ? entries.filter((entry) => entry.count > 0) : [...entries];
}
