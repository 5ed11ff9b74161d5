// The application's navigation column: brand, cloud section, local section (agent tools or
// project folders) and the account area.
import { useEffect } from 'react';

import { useAuthStore } from '../../cloud/useAuthStore';
import { migrateLibraryEntitiesToSpaces } from '../../host/libraryCommands';
import { productMarkUrl } from '../../kit/pictures';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { Platform } from '../platform';
import { SidebarAccount } from './SidebarAccount';
import { SidebarCloudSection } from './SidebarCloudSection';
import { SidebarScopeSection } from './SidebarScopeSection';

export interface SidebarProps {
  platform: Platform;
  onRequestAuthentication: () => void;
}

export function Sidebar({ platform, onRequestAuthentication }: SidebarProps) {
  const userId = useAuthStore((state) => state.session?.user.id ?? null);
  // The library follows the signed-in user: older entities move into that user's spaces first
  // (a failure there still lists the library); signed out, it is listed without an owner.
  useEffect(() => {
    if (userId === null) {
      void useLibraryStore.getState().refreshLibraryViews(null);
      return;
    }
    void migrateLibraryEntitiesToSpaces(userId)
      .catch(() => undefined)
      .then(() => useLibraryStore.getState().refreshLibraryViews(userId));
  }, [userId]);

  return (
    <aside className="sidebar">
      <div className="sidebar__body">
        <div className="sidebar__brand" role="img" aria-label="Velmor">
          <img className="sidebar__brand-mark" src={productMarkUrl} alt="" />
          <span className="sidebar__logo" aria-hidden="true">
            Velmor
          </span>
        </div>
        <SidebarCloudSection onRequestAuthentication={onRequestAuthentication} />
        <SidebarScopeSection platform={platform} />
      </div>
      <SidebarAccount onRequestAuthentication={onRequestAuthentication} />
    </aside>
  );
}
