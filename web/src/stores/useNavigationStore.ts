// Where the user is: the page, the sidebar scope and the saved order of the sidebar lists.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

export type PageId = 'device-skills' | 'personal-skills' | 'team-skills' | 'settings';

export interface Route {
  page: PageId;
}

export type DeviceScope = 'global' | 'project';
export type SidebarListName = 'spaces' | 'agents' | 'projects';
export type SidebarOrder = Record<SidebarListName, string[]>;

export interface NavigationState {
  route: Route;
  deviceScope: DeviceScope;
  scopeCollapsed: boolean;
  sidebarOrder: SidebarOrder;
  selectedAgent: string | null;
  selectedProject: string | null;
  navigate: (route: Route) => void;
  setDeviceScope: (scope: DeviceScope) => void;
  setScopeCollapsed: (collapsed: boolean) => void;
  setSidebarOrder: (list: SidebarListName, ids: string[]) => void;
  selectAgent: (toolType: string | null) => void;
  selectProject: (path: string | null) => void;
}

export const navigationStorageKey = 'velmor-navigation';

const listNames: readonly SidebarListName[] = ['spaces', 'agents', 'projects'];

// A stored order keeps only the text entries of its three lists; anything else becomes empty.
export function normalizeSidebarOrder(value: unknown): SidebarOrder {
  const source = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  const order = { spaces: [], agents: [], projects: [] } as SidebarOrder;
  for (const name of listNames) {
    const list = source[name];
    order[name] = Array.isArray(list)
      ? list.filter((entry): entry is string => typeof entry === 'string')
      : [];
  }
  return order;
}

export const useNavigationStore = create<NavigationState>()(
  persist(
    (set) => ({
      route: { page: 'device-skills' },
      deviceScope: 'global',
      scopeCollapsed: false,
      sidebarOrder: { spaces: [], agents: [], projects: [] },
      selectedAgent: null,
      selectedProject: null,
      navigate: (route) => set({ route }),
      setDeviceScope: (deviceScope) => set({ deviceScope }),
      setScopeCollapsed: (scopeCollapsed) => set({ scopeCollapsed }),
      setSidebarOrder: (list, ids) =>
        set((state) => ({ sidebarOrder: { ...state.sidebarOrder, [list]: ids } })),
      selectAgent: (selectedAgent) => set({ selectedAgent, selectedProject: null }),
      selectProject: (selectedProject) => set({ selectedProject, selectedAgent: null }),
    }),
    {
      name: navigationStorageKey,
      version: 0,
      storage: createJSONStorage(() => localStorage),
      partialize: ({ scopeCollapsed, sidebarOrder, selectedProject }) => ({
        scopeCollapsed,
        sidebarOrder,
        selectedProject,
      }),
      merge: (stored, current) => {
        if (typeof stored !== 'object' || stored === null) return current;
        const restored = stored as Record<string, unknown>;
        const project = restored.selectedProject;
        return {
          ...current,
          // Only the persisted fields come back; the route and scope start fresh. A field of the
          // wrong type (a damaged item) keeps its default.
          scopeCollapsed:
            typeof restored.scopeCollapsed === 'boolean' ? restored.scopeCollapsed : current.scopeCollapsed,
          selectedProject: typeof project === 'string' || project === null ? project : current.selectedProject,
          sidebarOrder: normalizeSidebarOrder(restored.sidebarOrder),
        };
      },
    },
  ),
);
