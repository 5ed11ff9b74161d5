// The cloud skills of one space: the cached catalogue at once, then a fresh one. Only the newest
// request lands; a failure keeps the records and sets the error.
import { useCallback, useEffect, useRef, useState } from 'react';

import { getCachedCatalog, loadWorkspaceCatalog } from '../../cloud/workspaceCatalog';
import { type CloudSkillRecord, loadErrorMessage, toCloudSkillRecord } from './cloudSkillRecords';

export function useWorkspaceSkillRecords(ownerUserId: string | null, workspaceId: string | null) {
  const [records, setRecords] = useState<CloudSkillRecord[]>(() => (getCachedCatalog(ownerUserId, workspaceId) ?? []).map(toCloudSkillRecord));
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const request = useRef(0);

  const refresh = useCallback(async () => {
    const number = ++request.current;
    if (!ownerUserId || !workspaceId) {
      setRecords([]);
      setError(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    setError(null);
    try {
      const list = await loadWorkspaceCatalog(ownerUserId, workspaceId);
      if (number === request.current) setRecords(list.map(toCloudSkillRecord));
    } catch (failure) {
      if (number === request.current) setError(loadErrorMessage(failure));
    } finally {
      if (number === request.current) setLoading(false);
    }
  }, [ownerUserId, workspaceId]);

  useEffect(() => {
    request.current += 1;
    if (!ownerUserId || !workspaceId) {
      setRecords([]);
      setError(null);
      setLoading(false);
      return;
    }
    setRecords((getCachedCatalog(ownerUserId, workspaceId) ?? []).map(toCloudSkillRecord));
    void refresh();
  }, [ownerUserId, workspaceId, refresh]);

  return { records, loading, error, refresh };
}
