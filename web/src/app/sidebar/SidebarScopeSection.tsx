// The local section: agent tools with the global entry, or project folders with the add entry,
// in the user's order; tools and projects can be dragged into a new order.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { useI18n } from '../../i18n/useI18n';
import { replaceSubsetOrder } from '../../stores/sidebarOrder';
import { useNavigationStore } from '../../stores/useNavigationStore';
import type { Platform } from '../platform';
import { SidebarScopeHeader } from './SidebarScopeHeader';
import { SidebarScopeItem } from './SidebarScopeItem';
import { globalScopeValue } from './scopeEntries';
import type { ScopeEntry } from './scopeEntries';
import { useAddProject } from './useAddProject';
import { useDragReorder } from './useDragReorder';
import { useScopeEntries } from './useScopeEntries';

export function SidebarScopeSection({ platform }: { platform: Platform }) {
  const { t } = useI18n();
  const { page, scope, selectedAgent, selectedProject, setSidebarOrder } = useNavigationStore(
    useShallow((state) => ({
      page: state.route.page,
      scope: state.deviceScope,
      selectedAgent: state.selectedAgent,
      selectedProject: state.selectedProject,
      setSidebarOrder: state.setSidebarOrder,
    })),
  );
  const { ordered, shown, global } = useScopeEntries(platform);
  const { adding, addProject } = useAddProject(platform);
  const shownIds = useMemo(() => shown.map((entry) => entry.value), [shown]);
  const drag = useDragReorder(shownIds, (newShownOrder) => {
    const full = replaceSubsetOrder(
      ordered.map((entry) => entry.value),
      shownIds,
      newShownOrder,
    );
    setSidebarOrder(scope === 'global' ? 'agents' : 'projects', full);
  });

  const onDevicePage = page === 'device-skills';
  const isActive = (entry: ScopeEntry) => {
    if (!onDevicePage) return false;
    if (scope === 'project') return entry.value === selectedProject;
    return entry.value === globalScopeValue ? selectedAgent === null : entry.value === selectedAgent;
  };
  const select = (entry: ScopeEntry) => {
    if (drag.consumeDragClick()) return;
    const state = useNavigationStore.getState();
    if (state.route.page !== 'device-skills') state.navigate({ page: 'device-skills' });
    state.setDeviceScope(scope);
    if (scope === 'project') state.selectProject(entry.value);
    else state.selectAgent(entry.value === globalScopeValue ? null : entry.value);
  };

  return (
    <section className="sidebar__scope">
      <SidebarScopeHeader />
      <nav className="sidebar__scope-nav" aria-label={t(scope === 'global' ? 'nav.agents' : 'nav.projects')}>
        <ul
          className={drag.draggingId === null ? 'sidebar__scope-list' : 'sidebar__scope-list is-reordering'}
          ref={(element) => {
            drag.containerRef.current = element;
          }}
        >
          {global !== null && (
            <SidebarScopeItem entry={global} active={isActive(global)} sortable={false} dragging={false} onSelect={() => select(global)} />
          )}
          {shown.map((entry) => (
            <SidebarScopeItem
              key={entry.value}
              entry={entry}
              active={isActive(entry)}
              sortable
              dragging={drag.draggingId === entry.value}
              onSelect={() => select(entry)}
              onPointerDown={(event) => drag.startDrag(entry.value, event)}
            />
          ))}
          {scope === 'project' && (
            <li className="sidebar__scope-row">
              <button
                type="button"
                className="sidebar__scope-item sidebar__scope-item--add"
                disabled={adding}
                onClick={() => void addProject()}
              >
                <span className="sidebar__scope-icon sidebar__scope-icon--add iconfont icon-add-blod" aria-hidden="true" />
                <span className="sidebar__scope-label">{t('nav.addProject')}</span>
              </button>
            </li>
          )}
        </ul>
      </nav>
    </section>
  );
}
