// One entry of the local list: picture (or letter badge), label and count.
import type { PointerEvent as ReactPointerEvent } from 'react';

import { classNames } from '../../kit/classNames';
import type { ScopeEntry } from './scopeEntries';

export interface SidebarScopeItemProps {
  entry: ScopeEntry;
  active: boolean;
  sortable: boolean;
  dragging: boolean;
  onSelect: () => void;
  onPointerDown?: (event: ReactPointerEvent<HTMLLIElement>) => void;
}

export function SidebarScopeIcon({ entry }: { entry: Pick<ScopeEntry, 'iconUrl' | 'label'> }) {
  if (entry.iconUrl === '') {
    return (
      <span className="sidebar__scope-icon sidebar__scope-icon--fallback" aria-hidden="true">
        {entry.label.charAt(0).toUpperCase()}
      </span>
    );
  }
  return <img className="sidebar__scope-icon" src={entry.iconUrl} alt="" draggable={false} />;
}

export function SidebarScopeItem({ entry, active, sortable, dragging, onSelect, onPointerDown }: SidebarScopeItemProps) {
  return (
    <li
      className="sidebar__scope-row"
      data-reorder-id={sortable ? entry.value : undefined}
      onPointerDown={sortable ? onPointerDown : undefined}
    >
      <button
        type="button"
        className={classNames(
          'sidebar__scope-item',
          sortable && 'sidebar__scope-item--sortable',
          active && 'sidebar__scope-item--active',
          dragging && 'sidebar__scope-item--dragging',
        )}
        aria-pressed={active}
        title={entry.label}
        onClick={onSelect}
      >
        <SidebarScopeIcon entry={entry} />
        <span className="sidebar__scope-label">{entry.label}</span>
        <span className="sidebar__scope-count">{entry.count}</span>
      </button>
    </li>
  );
}
