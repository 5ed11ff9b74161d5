// The application's navigation column: brand, cloud section, local section (agent tools or
// project folders) and the account area.
import { useEffect } from 'react';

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
  // Nobody is signed in: the library is listed without an owner.
  useEffect(() => {
    void useLibraryStore.getState().refreshLibraryViews(null);
  }, []);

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
