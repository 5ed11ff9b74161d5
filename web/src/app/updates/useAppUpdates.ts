// Restores the downloaded update once per start and runs the scheduled release checks while
// automatic checks are on and the build has a release source.
import { useEffect } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { useSettingsStore } from '../../stores/useSettingsStore';
import { selectUpdateControls, useUpdateStore } from '../../stores/useUpdateStore';
import { firstCheckDelay, kCheckIntervalMs, readLastSuccessfulCheck } from './updateSchedule';
import { releaseSourceUrl } from './updateSettings';

export function useAppUpdates() {
  const autoCheckUpdate = useSettingsStore((state) => state.autoCheckUpdate);
  const updates = useUpdateStore(useShallow(selectUpdateControls));

  useEffect(() => {
    void useUpdateStore.getState().restorePendingUpdate();
  }, []);

  useEffect(() => {
    if (!autoCheckUpdate || releaseSourceUrl() === '') return undefined;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const schedule = (delay: number) => {
      timer = setTimeout(async () => {
        await useUpdateStore
          .getState()
          .checkForUpdate({ manual: false })
          .catch(() => undefined);
        if (!stopped) schedule(kCheckIntervalMs);
      }, delay);
    };
    schedule(firstCheckDelay(readLastSuccessfulCheck(), Date.now()));
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [autoCheckUpdate]);

  return updates;
}
