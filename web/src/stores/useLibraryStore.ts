// Library records and the results of the last agent scan (not persisted).
import { create } from 'zustand';

import { listLibrarySkills } from '../host/libraryCommands';
import type { LibrarySkillListItem } from '../host/records/libraryRecords';
import type { ScanIssue, ScannedSkill } from '../host/records/scanRecords';
import { getSkillScanState, saveSkillScanState } from '../host/scanCommands';

export interface ScanDelta {
  added: number;
  removed: number;
}

export interface LibraryState {
  libraryViews: LibrarySkillListItem[];
  scannedSkills: ScannedSkill[];
  scanIssues: ScanIssue[];
  skillFirstSeen: Record<string, number>;
  lastScanSkillPaths: string[];
  lastScanOwnerUserId?: string | null;
  setLibraryViews: (views: LibrarySkillListItem[]) => void;
  setScannedSkills: (skills: ScannedSkill[]) => void;
  setScanIssues: (issues: ScanIssue[]) => void;
  updateLibraryViewPath: (id: string, libraryPath: string, relPath: string) => void;
  refreshLibraryViews: (ownerUserId: string | null) => Promise<void>;
  applyScanResult: (skills: readonly ScannedSkill[], ownerUserId?: string | null) => ScanDelta;
  loadScanMeta: () => Promise<void>;
}

export const useLibraryStore = create<LibraryState>()((set, get) => ({
  libraryViews: [],
  scannedSkills: [],
  scanIssues: [],
  skillFirstSeen: {},
  lastScanSkillPaths: [],
  setLibraryViews: (libraryViews) => set({ libraryViews }),
  setScannedSkills: (scannedSkills) => set({ scannedSkills }),
  setScanIssues: (scanIssues) => set({ scanIssues }),
  updateLibraryViewPath: (id, libraryPath, relPath) =>
    set((state) => ({
      libraryViews: state.libraryViews.map((view) =>
        view.id === id ? { ...view, libraryPath, relPath } : view,
      ),
    })),
  refreshLibraryViews: async (ownerUserId) => {
    try {
      set({ libraryViews: await listLibrarySkills(true, ownerUserId) });
    } catch {
      // the previous list stays
    }
  },
  applyScanResult: (skills, ownerUserId) => {
    const { skillFirstSeen, lastScanSkillPaths } = get();
    const paths = skills.map((skill) => skill.path);
    const now = Date.now();
    const unseen = paths.filter((path) => !(path in skillFirstSeen));
    const firstSeen =
      unseen.length === 0
        ? skillFirstSeen
        : { ...skillFirstSeen, ...Object.fromEntries(unseen.map((path) => [path, now])) };
    const previous = new Set(lastScanSkillPaths);
    const current = new Set(paths);
    const added = [...current].filter((path) => !previous.has(path)).length;
    const removed = [...previous].filter((path) => !current.has(path)).length;
    set({
      skillFirstSeen: firstSeen,
      lastScanSkillPaths: paths,
      lastScanOwnerUserId: ownerUserId ?? null,
    });
    setTimeout(() => {
      saveSkillScanState(firstSeen, paths).catch(() => undefined);
    }, 0);
    return { added, removed };
  },
  loadScanMeta: async () => {
    try {
      const state = await getSkillScanState();
      set({ skillFirstSeen: state.firstSeen, lastScanSkillPaths: state.lastScanPaths });
    } catch {
      // ignored: the next scan fills both again
    }
  },
}));
