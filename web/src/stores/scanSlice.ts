// The library store's part that holds the results of the last agent scan and the first-seen
// times of skill folders, which the native side keeps across restarts (not persisted here).
import type { StateCreator } from 'zustand';

import type { ScanIssue, ScannedSkill } from '../host/records/scanRecords';
import { getSkillScanState, saveSkillScanState } from '../host/scanCommands';

export interface ScanDelta {
  added: number;
  removed: number;
}

export interface ScanState {
  scannedSkills: ScannedSkill[];
  scanIssues: ScanIssue[];
  skillFirstSeen: Record<string, number>;
  lastScanSkillPaths: string[];
  lastScanOwnerUserId?: string | null;
  setScannedSkills: (skills: ScannedSkill[]) => void;
  setScanIssues: (issues: ScanIssue[]) => void;
  applyScanResult: (skills: readonly ScannedSkill[], ownerUserId?: string | null) => ScanDelta;
  loadScanMeta: () => Promise<void>;
}

export const createScanSlice: StateCreator<ScanState> = (set, get) => ({
  scannedSkills: [],
  scanIssues: [],
  skillFirstSeen: {},
  lastScanSkillPaths: [],
  setScannedSkills: (scannedSkills) => set({ scannedSkills }),
  setScanIssues: (scanIssues) => set({ scanIssues }),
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
});
