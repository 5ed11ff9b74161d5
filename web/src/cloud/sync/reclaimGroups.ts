// The reclaim dialog's tabs: candidates grouped by space in order of first appearance.
import type { ClaimConflict } from '../../host/records/cloudRecords';

export interface ReclaimGroup {
  workspaceId: string;
  label: string;
  candidates: ClaimConflict[];
}

// A space whose name is unknown is labelled with its id.
export function groupCandidates(candidates: readonly ClaimConflict[], labels: ReadonlyMap<string, string>): ReclaimGroup[] {
  const groups = new Map<string, ReclaimGroup>();
  for (const candidate of candidates) {
    let group = groups.get(candidate.workspaceId);
    if (group === undefined) {
      group = { workspaceId: candidate.workspaceId, label: labels.get(candidate.workspaceId) ?? candidate.workspaceId, candidates: [] };
      groups.set(candidate.workspaceId, group);
    }
    group.candidates.push(candidate);
  }
  return [...groups.values()];
}
