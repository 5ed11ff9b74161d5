// The open detail of a library skill on the device page: loaded from its folder's manifest (and,
// for a skill linked with the cloud, its cloud versions), loaded again silently when its record
// changes, and only the newest load shown.
import { useCallback, useEffect, useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { listSkillVersions } from '../../cloud/skillEndpoints';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { inspectSkillManifest } from '../../host/skillFileCommands';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { diffManifestFiles } from '../../skills/fileChanges';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { SkillDetail } from '../../skills/detail/skillDetail';
import { detailSignature, libraryDetailOf } from './libraryDetail';

interface OpenDetail {
  view: LibrarySkillListItem;
  signature: string;
  detail: SkillDetail | null;
}

// The cloud versions of a linked skill, listed in its own space, else the personal space.
function cloudVersionsOf(view: LibrarySkillListItem, personalSpaceId: string | null) {
  const cloudSkillId = view.attribution?.cloudSkillId;
  const workspaceId = view.attribution?.workspaceId || personalSpaceId;
  return cloudSkillId && workspaceId ? listSkillVersions(workspaceId, cloudSkillId) : Promise.resolve([]);
}

export function useDeviceSkillDetail(personalSpaceId: string | null = null) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [open, setOpen] = useState<OpenDetail | null>(null);
  const seq = useRef(0);
  const views = useLibraryStore((state) => state.libraryViews);
  const personal = useRef(personalSpaceId);
  personal.current = personalSpaceId;

  const load = useCallback(
    async (view: LibrarySkillListItem, silent: boolean) => {
      const mine = (seq.current += 1);
      try {
        const [manifest, cloudVersions] = await Promise.all([inspectSkillManifest(view.libraryPath), cloudVersionsOf(view, personal.current)]);
        if (mine !== seq.current) return;
        // Changes are counted against the version this copy is based on, when it carries its files.
        const base = cloudVersions.find((v) => v.id === view.attribution?.baseVersion && Array.isArray(v.manifest?.files));
        const fileChanges = base === undefined ? null : diffManifestFiles(manifest.files, base.manifest.files);
        setOpen({ view, signature: detailSignature(view), detail: { ...libraryDetailOf(view, manifest), cloudVersions, fileChanges } });
      } catch (failure) {
        if (mine !== seq.current || silent) return;
        setOpen(null);
        showToast(sanitizeError(failure, t('skills.loadDetailFailed'), t), 'error');
      }
    },
    [showToast, t],
  );

  const openDetail = useCallback(
    (view: LibrarySkillListItem) => {
      setOpen({ view, signature: detailSignature(view), detail: null });
      void load(view, false);
    },
    [load],
  );

  const close = useCallback(() => {
    seq.current += 1;
    setOpen(null);
  }, []);

  // The open record looked up again whenever the listing changes.
  const openId = open?.view.id;
  const openSignature = open?.signature;
  useEffect(() => {
    if (openId === undefined) return;
    const current = views.find((view) => view.id === openId);
    if (current !== undefined && detailSignature(current) !== openSignature) {
      setOpen((state) => (state === null ? null : { ...state, view: current, signature: detailSignature(current) }));
      void load(current, true);
    }
  }, [views, openId, openSignature, load]);

  // A new icon shows in the open detail at once.
  const showIcon = useCallback((librarySkillId: string, icon: string) => {
    setOpen((state) =>
      state?.detail && state.view.id === librarySkillId ? { ...state, detail: { ...state.detail, skill: { ...state.detail.skill, icon } } } : state,
    );
  }, []);

  return { view: open?.view ?? null, detail: open?.detail ?? null, openDetail, close, showIcon };
}
