// The full skill catalogue of every space of the user, for the device skills page: the cloud
// skills, their latest versions and their installations by cloud skill id.
import { useCallback } from 'react';

import type { CatalogEntry, CloudInstallation, CloudSkill, CloudSkillVersion } from '../records';
import { listSkillCatalog } from '../skillEndpoints';
import { loadEverySpace, useScopedLoad } from './useScopedLoad';

interface CatalogState {
  cloudSkills: CloudSkill[];
  latestVersionsByCloudSkillId: ReadonlyMap<string, CloudSkillVersion>;
  installationsByCloudSkillId: ReadonlyMap<string, CloudInstallation[]>;
  reconciliationReady: boolean;
  // Why the spaces that did not answer the last load failed, by space id.
  failedWorkspaces: ReadonlyMap<string, unknown>;
}

const emptyCatalog: CatalogState = {
  cloudSkills: [],
  latestVersionsByCloudSkillId: new Map(),
  installationsByCloudSkillId: new Map(),
  reconciliationReady: false,
  failedWorkspaces: new Map(),
};

export function catalogState(
  entries: readonly CatalogEntry[],
  ready: boolean,
  failedWorkspaces: ReadonlyMap<string, unknown> = new Map(),
): CatalogState {
  return {
    cloudSkills: entries.map((entry) => entry.skill),
    latestVersionsByCloudSkillId: new Map(
      entries.flatMap((entry) => (entry.latestVersion === null ? [] : [[entry.skill.id, entry.latestVersion] as const])),
    ),
    installationsByCloudSkillId: new Map(entries.map((entry) => [entry.skill.id, entry.installations])),
    reconciliationReady: ready,
    failedWorkspaces,
  };
}

async function loadCatalog(workspaceIds: readonly string[]): Promise<CatalogState> {
  const { spaces, ready, failures } = await loadEverySpace(workspaceIds, listSkillCatalog);
  return catalogState(
    spaces.flatMap((space) => space.entries),
    ready,
    failures,
  );
}

export interface SkillCatalog extends CatalogState {
  refresh: () => Promise<void>;
  upsertCloudSkill: (skill: CloudSkill) => void;
  updateCloudSkillIcon: (cloudSkillId: string, icon: string | null) => void;
}

export function useSkillCatalog(ownerUserId: string | null, workspaces: ReadonlyArray<{ id: string }>): SkillCatalog {
  const { state, refresh, update } = useScopedLoad(ownerUserId, workspaces, loadCatalog, emptyCatalog);

  const upsertCloudSkill = useCallback(
    (skill: CloudSkill) =>
      update((current) => {
        const found = current.cloudSkills.some((existing) => existing.id === skill.id);
        const cloudSkills = found
          ? current.cloudSkills.map((existing) => (existing.id === skill.id ? skill : existing))
          : [...current.cloudSkills, skill];
        return { ...current, cloudSkills };
      }),
    [update],
  );
  const updateCloudSkillIcon = useCallback(
    (cloudSkillId: string, icon: string | null) =>
      update((current) => ({
        ...current,
        cloudSkills: current.cloudSkills.map((skill) => (skill.id === cloudSkillId ? { ...skill, icon } : skill)),
      })),
    [update],
  );

  return { ...state, refresh, upsertCloudSkill, updateCloudSkillIcon };
}
