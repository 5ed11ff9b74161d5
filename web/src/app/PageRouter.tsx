// Shows the page of the current route; each page is created afresh when the page changes.
import { Suspense, lazy } from 'react';

import { DeviceSkillsPage } from '../pages/device-skills/DeviceSkillsPage';
import { PersonalSkillsPage } from '../pages/personal-skills/PersonalSkillsPage';
import { SettingsPage } from '../pages/settings/SettingsPage';
import { useNavigationStore } from '../stores/useNavigationStore';

// The team page is its own script, fetched the first time it is shown.
const TeamSkillsPage = lazy(() =>
  import('../pages/team-skills/TeamSkillsPage').then((module) => ({ default: module.TeamSkillsPage })),
);

export function PageRouter() {
  const page = useNavigationStore((state) => state.route.page);
  switch (page) {
    case 'device-skills':
      return <DeviceSkillsPage key={page} />;
    case 'personal-skills':
      return <PersonalSkillsPage key={page} />;
    case 'team-skills':
      return (
        <Suspense key={page} fallback={null}>
          <TeamSkillsPage />
        </Suspense>
      );
    case 'settings':
      return <SettingsPage key={page} />;
    default:
      return null;
  }
}
