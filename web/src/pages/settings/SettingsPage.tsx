// The settings page: the account card, general preferences, project folders and updates.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { detectPlatform } from '../../app/platform';
import { requestSignIn } from '../../app/signInRequest';
import { useI18n } from '../../i18n/useI18n';
import { PageHeader } from '../../kit/PageHeader';
import { selectUpdateControls, useUpdateStore } from '../../stores/useUpdateStore';
import { GeneralGroup } from './GeneralGroup';
import { ProjectFoldersGroup } from './ProjectFoldersGroup';
import { SettingsUserCard } from './SettingsUserCard';
import { UpdatesGroup } from './UpdatesGroup';
import type { UpdateControls } from './updateStatus';

export function SettingsPage() {
  const { t } = useI18n();
  const platform = useMemo(detectPlatform, []);
  const updates: UpdateControls = useUpdateStore(useShallow(selectUpdateControls));
  return (
    <div className="settings-page velmor-scrollbar-hidden">
      <PageHeader eyebrow={t('settings.eyebrow')} title={t('settings.title')} />
      <SettingsUserCard onSignIn={requestSignIn} />
      <div className="settings-page__content">
        <GeneralGroup />
        <ProjectFoldersGroup platform={platform} />
        <UpdatesGroup controls={updates} />
      </div>
    </div>
  );
}
