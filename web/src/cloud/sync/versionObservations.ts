// The cloud versions the library has not recorded yet: per linked library skill whose cloud skill
// has a latest version in the index other than the one its link last saw.
import type { LibraryCloudObservation } from '../../host/records/cloudRecords';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { CloudSkillVersion } from '../records';

export function versionObservations(
  libraryViews: readonly Pick<LibrarySkillListItem, 'attribution'>[],
  latestVersionsByCloudSkillId: ReadonlyMap<string, Pick<CloudSkillVersion, 'id' | 'contentHash'>>,
): LibraryCloudObservation[] {
  return libraryViews.flatMap(({ attribution }) => {
    if (attribution === null) return [];
    const latest = latestVersionsByCloudSkillId.get(attribution.cloudSkillId);
    if (latest === undefined) return [];
    if (latest.id === attribution.latestCloudVersion && latest.contentHash === attribution.latestCloudHash) return [];
    return [{ cloudSkillId: attribution.cloudSkillId, latestVersion: latest.id, latestHash: latest.contentHash }];
  });
}

// The user id and one "cloudSkillId:latestVersion" per observation, sorted together and joined
// with U+0000.
export function observationSignature(ownerUserId: string, observations: readonly LibraryCloudObservation[]): string {
  return [ownerUserId, ...observations.map((o) => `${o.cloudSkillId}:${o.latestVersion}`)].sort().join('\u0000');
}
