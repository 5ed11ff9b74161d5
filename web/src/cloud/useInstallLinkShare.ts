// Sharing an install link of a device skill: only a library skill linked with a cloud skill that
// has a latest version can be shared.
import { useCallback } from 'react';

import { createInstallLink } from './installLink';
import type { InstallLinkResult } from './installLink';

export type InstallLinkShareOutcome =
  | { kind: 'unavailable'; reason: 'claim_required' | 'reference_missing' }
  | { kind: 'result'; result: InstallLinkResult };

// The parts of a device skill record that sharing looks at.
export interface ShareableRecord {
  skill: { name: string };
  library?: { cloudSkillId: string | null } | null;
  latestVersion: { id: string } | null;
}

export function useInstallLinkShare(
  workspaceId: string | null | undefined,
  onOutcome: (outcome: InstallLinkShareOutcome) => void,
): { share: (record: ShareableRecord) => Promise<void> } {
  const share = useCallback(
    async (record: ShareableRecord) => {
      if (record.library === undefined || record.library === null) {
        onOutcome({ kind: 'unavailable', reason: 'claim_required' });
        return;
      }
      const cloudSkillId = record.library.cloudSkillId;
      if (!cloudSkillId || !workspaceId || record.latestVersion === null) {
        onOutcome({ kind: 'unavailable', reason: 'reference_missing' });
        return;
      }
      const result = await createInstallLink(workspaceId, cloudSkillId, record.latestVersion.id, record.skill.name);
      onOutcome({ kind: 'result', result });
    },
    [workspaceId, onOutcome],
  );
  return { share };
}
