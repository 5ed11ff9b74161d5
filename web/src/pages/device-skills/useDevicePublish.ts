// Publishing a skill of this device into team spaces and circles ("Publish to team" and "Publish
// to circle" of a card's menu): the card's skill in its publishable form, taken into the library
// first when it is not there yet; the records refresh after a publication and after a review.
import type { LocalPublishable } from '../../cloud/publishToSpaces';
import { usePublishableSpaces } from '../../cloud/usePublishableSpaces';
import { usePublishToSpace } from '../../cloud/usePublishToSpace';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { primaryObservation, projectRootsByPath } from '../../skills/deviceRecords';

// Only a skill with a complete observation (a folder and its content hash) can be published.
export function devicePublishableOf(record: DeviceSkillRecord): LocalPublishable | null {
  const view = record.skill;
  const primary = primaryObservation(view);
  if (primary === null) return null;
  const library = record.library ?? null;
  return {
    source: 'local',
    id: view.id,
    name: view.name,
    description: view.description,
    contentHash: primary.contentHash,
    path: primary.path,
    paths: view.observations.map((o) => o.path).filter((path) => path !== ''),
    projectRoots: projectRootsByPath(view.observations),
    librarySkillId: library?.librarySkillId ?? null,
    libraryPath: library?.libraryPath ?? null,
    iconBlobRef: library?.iconBlobRef ?? null,
    tags: library?.tags ?? [],
  };
}

export function useDevicePublish(ownerUserId: string | null, refresh: (options?: { silent?: boolean }) => Promise<void>) {
  const teams = usePublishableSpaces(ownerUserId, 'team');
  const circles = usePublishableSpaces(ownerUserId, 'circle');
  const common = {
    source: 'local' as const,
    publishableOf: devicePublishableOf,
    onPublished: () => void refresh({ silent: true }),
    onApproved: () => void refresh(),
  };
  const team = usePublishToSpace<DeviceSkillRecord>({ ...common, targetKind: 'team', targets: teams });
  const circle = usePublishToSpace<DeviceSkillRecord>({ ...common, targetKind: 'circle', targets: circles });
  return { team, circle, teams, circles };
}

export type DevicePublish = ReturnType<typeof useDevicePublish>;
