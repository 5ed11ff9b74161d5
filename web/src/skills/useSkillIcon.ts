// The address to show for a skill's icon: the cached one in the first frame, then the resolved
// one. A new reload token resolves again (the device page raises it after files changed).
import { useEffect, useState } from 'react';

import { cachedSkillIconUrl, resolveSkillIconUrl } from './resolveSkillIcon';
import type { SkillIconOptions } from './resolveSkillIcon';

export function useSkillIcon(
  reference: string | null | undefined,
  options: SkillIconOptions = {},
  reloadToken: unknown = 0,
): string | undefined {
  const { rootPath, fileReader, manifest, workspaceId, skillId } = options;
  const [shown, setShown] = useState(() => ({ reference, url: cachedSkillIconUrl(reference, options) }));
  if (shown.reference !== reference) {
    setShown({ reference, url: cachedSkillIconUrl(reference, options) });
  }
  useEffect(() => {
    if (!reference) return;
    let live = true;
    resolveSkillIconUrl(reference, { rootPath, fileReader, manifest, workspaceId, skillId }).then((url) => {
      if (live && url) setShown((current) => (current.reference === reference && current.url !== url ? { reference, url } : current));
    });
    return () => {
      live = false;
    };
  }, [reference, rootPath, fileReader, manifest, workspaceId, skillId, reloadToken]);
  return shown.reference === reference ? shown.url : cachedSkillIconUrl(reference, options);
}
