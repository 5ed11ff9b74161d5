// Library records and, through the scan slice, the results of the last agent scan (not persisted).
import { create } from 'zustand';

import { listLibrarySkills } from '../host/libraryCommands';
import type { LibrarySkillListItem } from '../host/records/libraryRecords';
import { createScanSlice } from './scanSlice';
import type { ScanState } from './scanSlice';

export interface LibraryViewsState {
  libraryViews: LibrarySkillListItem[];
  setLibraryViews: (views: LibrarySkillListItem[]) => void;
  updateLibraryViewPath: (id: string, libraryPath: string, relPath: string) => void;
  // `stillWanted`, when given, is asked once the listing arrives: a listing nobody wants any more
  // (its user signed out meanwhile) is dropped.
  refreshLibraryViews: (ownerUserId: string | null, stillWanted?: () => boolean) => Promise<void>;
}

export type LibraryState = LibraryViewsState & ScanState;

export const useLibraryStore = create<LibraryState>()((set, get, store) => ({
  libraryViews: [],
  setLibraryViews: (libraryViews) => set({ libraryViews }),
  updateLibraryViewPath: (id, libraryPath, relPath) =>
    set((state) => ({
      libraryViews: state.libraryViews.map((view) =>
        view.id === id ? { ...view, libraryPath, relPath } : view,
      ),
    })),
  refreshLibraryViews: async (ownerUserId, stillWanted) => {
    try {
      const libraryViews = await listLibrarySkills(true, ownerUserId);
      if (stillWanted?.() !== false) set({ libraryViews });
    } catch {
      // the previous list stays
    }
  },
  ...createScanSlice(set, get, store),
}));
