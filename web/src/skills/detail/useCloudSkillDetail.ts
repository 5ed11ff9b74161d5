// The detail of a cloud skill of a space, for the space pages: only the newest opening shows its
// result or its failure, and closing voids any load in flight.
import { useCallback, useRef, useState } from 'react';

import { loadCloudSkillDetail } from '../../cloud/cloudSkillDetail';
import type { CatalogEntry } from '../../cloud/records';
import type { SkillDetail } from './skillDetail';

export function useCloudSkillDetail(onError: (failure: unknown) => void) {
  const [detail, setDetail] = useState<SkillDetail | null>(null);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  const latestOnError = useRef(onError);
  latestOnError.current = onError;

  const open = useCallback(async (entry: CatalogEntry, workspaceId: string | null | undefined) => {
    if (!workspaceId) return;
    const mine = (seq.current += 1);
    setLoading(true);
    try {
      const loaded = await loadCloudSkillDetail(entry, workspaceId);
      if (mine === seq.current) setDetail(loaded);
    } catch (failure) {
      if (mine !== seq.current) return;
      setDetail(null);
      latestOnError.current(failure);
    } finally {
      if (mine === seq.current) setLoading(false);
    }
  }, []);

  const close = useCallback(() => {
    seq.current += 1;
    setDetail(null);
    setLoading(false);
  }, []);

  const updateIcon = useCallback((icon: string) => {
    setDetail((current) => (current === null ? null : { ...current, skill: { ...current.skill, icon } }));
  }, []);

  return { detail, loading, open, close, updateIcon };
}
