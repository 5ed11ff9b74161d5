// The local list's entries for the current scope, recomputed only when their inputs change.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { useI18n } from '../../i18n/useI18n';
import { useAgentStore } from '../../stores/useAgentStore';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useSettingsStore } from '../../stores/useSettingsStore';
import type { Platform } from '../platform';
import { globalEntry, orderScopeEntries, projectEntries, shownScopeEntries, toolEntries } from './scopeEntries';
import type { ScopeEntry } from './scopeEntries';

export interface ScopeLists {
  // The entries in saved order, all of them and those shown (without the global entry).
  ordered: ScopeEntry[];
  shown: ScopeEntry[];
  global: ScopeEntry | null;
}

export function useScopeEntries(platform: Platform): ScopeLists {
  const { t } = useI18n();
  const { libraryViews, scannedSkills } = useLibraryStore(
    useShallow((state) => ({ libraryViews: state.libraryViews, scannedSkills: state.scannedSkills })),
  );
  const detectedAgents = useAgentStore((state) => state.detectedAgents);
  const scanSources = useSettingsStore((state) => state.scanSources);
  const { scope, collapsed, order } = useNavigationStore(
    useShallow((state) => ({
      scope: state.deviceScope,
      collapsed: state.scopeCollapsed,
      order: state.sidebarOrder,
    })),
  );
  const globalLabel = t('nav.globalScope');

  const entries = useMemo(
    () =>
      scope === 'global'
        ? toolEntries(libraryViews, scannedSkills, detectedAgents)
        : projectEntries(libraryViews, scannedSkills, scanSources, platform),
    [scope, libraryViews, scannedSkills, detectedAgents, scanSources, platform],
  );
  const saved = scope === 'global' ? order.agents : order.projects;
  const ordered = useMemo(() => orderScopeEntries(entries, saved), [entries, saved]);
  const shown = useMemo(() => shownScopeEntries(ordered, collapsed), [ordered, collapsed]);
  const global = useMemo(
    () => (scope === 'global' ? globalEntry(libraryViews, globalLabel, platform) : null),
    [scope, libraryViews, globalLabel, platform],
  );
  return { ordered, shown, global };
}
