// Publishing a personal skill into team spaces and circles: one publication per kind, offered only
// where the user may publish; a publication and a passed review reload the personal records.
import { useMemo } from 'react';

import type { PersonalPublishable } from '../../cloud/publishToSpaces';
import { usePublishableSpaces } from '../../cloud/usePublishableSpaces';
import { usePublishToSpace } from '../../cloud/usePublishToSpace';
import type { CloudSkillRecord } from '../../skills/spaces/cloudSkillRecords';

const publishableOf = (record: CloudSkillRecord): PersonalPublishable => ({
  source: 'personal',
  id: record.skill.id,
  name: record.skill.name,
  description: record.skill.description ?? null,
});

export function usePersonalPublish(ownerUserId: string | null, refresh: () => Promise<void>) {
  const teams = usePublishableSpaces(ownerUserId, 'team');
  const circles = usePublishableSpaces(ownerUserId, 'circle');
  const reload = useMemo(() => () => void refresh(), [refresh]);
  const common = { source: 'personal' as const, publishableOf, onPublished: reload, onApproved: reload };
  const team = usePublishToSpace<CloudSkillRecord>({ ...common, targetKind: 'team', targets: teams });
  const circle = usePublishToSpace<CloudSkillRecord>({ ...common, targetKind: 'circle', targets: circles });
  return { team, circle, teams, circles };
}
