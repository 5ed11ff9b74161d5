// What the add-skill dialog offers: one tab per space of the user (the personal space first) and,
// for the active space, its active cloud skills, newest first, each marked when a skill on this
// device is already linked to it.
import type { CloudInstallation, CloudSkill, CloudSkillVersion, CloudWorkspace } from '../../cloud/records';

export interface AddSkillTab {
  id: string;
  label: string;
}

export interface AddSkillItem {
  skill: CloudSkill;
  latestVersion: CloudSkillVersion | null;
  installations: CloudInstallation[];
  workspaceId: string;
  ownerLabel?: string | null;
  installed: boolean;
}

export interface AddSkillCatalog {
  cloudSkills: readonly CloudSkill[];
  latestVersionsByCloudSkillId: ReadonlyMap<string, CloudSkillVersion>;
  installationsByCloudSkillId: ReadonlyMap<string, CloudInstallation[]>;
}

export function addSkillTabs(workspaces: readonly Pick<CloudWorkspace, 'id' | 'name' | 'workspaceType'>[], personalLabel: string): AddSkillTab[] {
  const personal = workspaces.filter((w) => w.workspaceType === 'personal');
  const others = workspaces.filter((w) => w.workspaceType !== 'personal');
  return [...personal.map((w) => ({ id: w.id, label: personalLabel })), ...others.map((w) => ({ id: w.id, label: w.name }))];
}

// The chosen tab while it still exists, else the first.
export function activeTabId(tabs: readonly AddSkillTab[], chosen: string | null): string | null {
  return tabs.some((tab) => tab.id === chosen) ? chosen : (tabs[0]?.id ?? null);
}

const timeOf = (value: string) => {
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? 0 : ms;
};

export function addSkillItems(catalog: AddSkillCatalog, workspaceId: string | null, linkedCloudSkillIds: ReadonlySet<string>): AddSkillItem[] {
  if (workspaceId === null) return [];
  return catalog.cloudSkills
    .filter((skill) => skill.workspaceId === workspaceId && skill.lifecycleStatus === 'active')
    .sort((a, b) => timeOf(b.updatedAt) - timeOf(a.updatedAt))
    .map((skill) => ({
      skill,
      latestVersion: catalog.latestVersionsByCloudSkillId.get(skill.id) ?? null,
      installations: catalog.installationsByCloudSkillId.get(skill.id) ?? [],
      workspaceId,
      installed: linkedCloudSkillIds.has(skill.id),
    }));
}
