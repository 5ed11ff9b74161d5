// Records newly seen cloud versions in the library, once per set of observations, then lists the
// library again. A failed recording is tried again at the next change of its inputs.
import { useEffect, useRef } from 'react';

import { observeLibraryCloudVersions } from '../../host/cloudCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { CloudSkillVersion } from '../records';
import { observationSignature, versionObservations } from './versionObservations';

export function useCloudVersionObserver(
  ownerUserId: string | null,
  ready: boolean,
  libraryViews: readonly LibrarySkillListItem[],
  latestVersionsByCloudSkillId: ReadonlyMap<string, CloudSkillVersion>,
): void {
  const sent = useRef<string | null>(null);
  const currentUser = useRef(ownerUserId);
  currentUser.current = ownerUserId;
  useEffect(() => {
    if (ownerUserId === null || !ready || libraryViews.length === 0) return;
    const observations = versionObservations(libraryViews, latestVersionsByCloudSkillId);
    if (observations.length === 0) return;
    const signature = observationSignature(ownerUserId, observations);
    if (signature === sent.current) return;
    sent.current = signature;
    observeLibraryCloudVersions(observations).then(
      () => {
        if (currentUser.current === ownerUserId) void useLibraryStore.getState().refreshLibraryViews(ownerUserId);
      },
      () => {
        if (sent.current === signature) sent.current = null;
      },
    );
  }, [ownerUserId, ready, libraryViews, latestVersionsByCloudSkillId]);
}
