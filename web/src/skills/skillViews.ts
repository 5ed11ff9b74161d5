// One view per skill from the agent scan: the folders where the same skill was found (same scope,
// same project, same identity) grouped together.
import type { ScannedSkill } from '../host/records/scanRecords';

export interface SkillObservation {
  path: string;
  contentHash: string | null;
  directoryHash: string | null;
  agentToolType: string | null;
  projectRoot?: string | null;
  createdAt?: number | null;
  modifiedAt?: number | null;
}

export interface SkillView {
  id: string;
  slug: string | null;
  contentHash: string | null;
  directoryHash: string | null;
  name: string;
  description: string | null;
  version: string | null;
  icon: string | null;
  createdAt: number | null;
  modifiedAt: number | null;
  paths: string[];
  observations: SkillObservation[];
  agentToolTypes: string[];
  sources: string[];
  projectRoots: string[];
}

function normalizePath(path: string): string {
  return path.replace(/\\/g, '/').replace(/\/+$/, '');
}

function groupKey(skill: ScannedSkill): string {
  const scope = skill.source === 'project' ? 'project' : 'global';
  const root = normalizePath(skill.projectRoot ?? '');
  const identity = skill.slug ?? skill.contentHash ?? normalizePath(skill.path);
  return `${scope}:${root}:${identity}`;
}

function observationOf(skill: ScannedSkill): SkillObservation {
  return {
    path: skill.path,
    contentHash: skill.contentHash,
    directoryHash: skill.directoryHash,
    agentToolType: skill.agentToolType,
    projectRoot: skill.projectRoot,
    createdAt: skill.createdAt,
    modifiedAt: skill.modifiedAt,
  };
}

function pick(a: number | null, b: number | null, choose: (x: number, y: number) => number) {
  if (a === null) return b;
  if (b === null) return a;
  return choose(a, b);
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const distinctSorted = (values: readonly (string | null)[]) =>
  [...new Set(values.filter((v): v is string => v !== null))].sort(byCodeUnits);

function merge(view: SkillView, skill: ScannedSkill): void {
  view.paths.push(skill.path);
  const index = view.observations.findIndex((o) => o.path === skill.path);
  if (index >= 0) view.observations[index] = observationOf(skill);
  else view.observations.push(observationOf(skill));
  view.slug ??= skill.slug;
  view.directoryHash ??= skill.directoryHash;
  view.createdAt = pick(view.createdAt, skill.createdAt, Math.min);
  view.modifiedAt = pick(view.modifiedAt, skill.modifiedAt, Math.max);
  view.agentToolTypes.push(skill.agentToolType);
  view.sources.push(skill.source);
  if (skill.projectRoot !== null) view.projectRoots.push(skill.projectRoot);
}

export function groupScannedSkills(skills: readonly ScannedSkill[]): SkillView[] {
  const views = new Map<string, SkillView>();
  for (const skill of skills) {
    const key = groupKey(skill);
    const existing = views.get(key);
    if (existing !== undefined) {
      merge(existing, skill);
      continue;
    }
    views.set(key, {
      id: key,
      slug: skill.slug,
      contentHash: skill.contentHash,
      directoryHash: skill.directoryHash,
      name: skill.name,
      description: skill.description,
      version: skill.version,
      icon: skill.icon,
      createdAt: skill.createdAt,
      modifiedAt: skill.modifiedAt,
      paths: [skill.path],
      observations: [observationOf(skill)],
      agentToolTypes: [skill.agentToolType],
      sources: [skill.source],
      projectRoots: skill.projectRoot === null ? [] : [skill.projectRoot],
    });
  }
  const collator = new Intl.Collator('zh-CN');
  const observationOrder = new Intl.Collator();
  return [...views.values()]
    .map((view) => ({
      ...view,
      paths: distinctSorted(view.paths),
      observations: [...view.observations].sort((a, b) => observationOrder.compare(a.path, b.path)),
      agentToolTypes: distinctSorted(view.agentToolTypes),
      sources: distinctSorted(view.sources),
      projectRoots: distinctSorted(view.projectRoots),
    }))
    .sort((a, b) => collator.compare(a.name, b.name));
}

// A view seen only inside project folders.
export function isProjectOnly(view: Pick<SkillView, 'sources'>): boolean {
  return view.sources.length > 0 && view.sources.every((source) => source === 'project');
}
