// The cloud actions of an open library skill's detail: reset to the cloud version the copy is
// based on, roll back to another cloud version, and unlink from the cloud. Each asks first, runs
// once at a time, refuses to close its question while it runs, and ends in a toast.
import { useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { applyCloudUpdate, installationsOf } from '../../cloud/applyCloudUpdate';
import type { CloudSkillVersion } from '../../cloud/records';
import { clearLibrarySkillAttribution } from '../../host/cloudCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { DetailVersion } from '../../skills/detail/skillDetail';
import type { OperationsContext } from './useDeviceOperations';
import { useSingleRun } from './useSingleRun';

export type DetailActionsContext = Pick<OperationsContext, 'ownerUserId' | 't' | 'showToast' | 'refresh' | 'rescan'>;

type Pending = { kind: 'reset' } | { kind: 'rollback'; version: DetailVersion } | { kind: 'unlink' };

// The version a reset returns to: the one whose id or number is the copy's base version.
export function baseVersionOf(versions: readonly DetailVersion[], baseVersion: string | null | undefined): DetailVersion | null {
  if (!baseVersion) return null;
  return versions.find((v) => v.id === baseVersion || v.versionNo === baseVersion) ?? null;
}

const updatable = (version: DetailVersion): version is DetailVersion & Pick<CloudSkillVersion, 'contentHash' | 'manifest'> =>
  typeof (version as Partial<CloudSkillVersion>).contentHash === 'string' && version.manifest !== undefined && version.manifest !== null;

export function useDetailCloudActions(ctx: DetailActionsContext, view: LibrarySkillListItem | null, versions: readonly DetailVersion[], onClosed: () => void) {
  const latest = useRef(ctx);
  latest.current = ctx;
  const [pending, setPending] = useState<Pending | null>(null);
  const { busy, run, running } = useSingleRun();

  const settle = async () => {
    await latest.current.rescan().catch(() => undefined);
    await latest.current.refresh().catch(() => undefined);
  };

  // The copy written from a cloud version, with force: local changes give way.
  const writeVersion = async (item: LibrarySkillListItem, ownerUserId: string, version: DetailVersion) => {
    if (!updatable(version)) throw new Error(latest.current.t('deviceSkills.resetSkillUnavailable'));
    await applyCloudUpdate({
      ownerUserId,
      librarySkillId: item.id,
      cloudSkillId: item.attribution?.cloudSkillId ?? null,
      version,
      force: true,
      workspaceId: item.attribution?.workspaceId ?? null,
      installations: installationsOf(item.deployments),
    });
  };

  const fail = (failure: unknown, fallback: TextKey) => {
    const { t, showToast } = latest.current;
    showToast(sanitizeError(failure, t(fallback), t), 'error');
  };

  const confirmReset = () =>
    run(async () => {
      const { t, showToast, ownerUserId } = latest.current;
      const base = baseVersionOf(versions, view?.attribution?.baseVersion);
      if (view === null || ownerUserId === null || !view.attribution?.cloudSkillId || base === null) {
        showToast(t('deviceSkills.resetSkillUnavailable'), 'error');
        return;
      }
      try {
        await writeVersion(view, ownerUserId, base);
        setPending(null);
        await settle();
        showToast(t('deviceSkills.resetSkillDone', { name: view.title, version: base.versionNo ?? '' }), 'success');
      } catch (failure) {
        fail(failure, 'deviceSkills.resetSkillFailed');
      }
    });

  const confirmRollback = () =>
    run(async () => {
      const { t, showToast, ownerUserId } = latest.current;
      if (pending?.kind !== 'rollback' || view === null || ownerUserId === null || !view.attribution?.cloudSkillId) return;
      const { version } = pending;
      try {
        await writeVersion(view, ownerUserId, version);
        setPending(null);
        onClosed();
        await settle();
        showToast(t('deviceSkills.rollbackVersionDone', { name: view.title, version: version.versionNo ?? '' }), 'success');
      } catch (failure) {
        fail(failure, 'deviceSkills.rollbackVersionFailed');
      }
    });

  const confirmUnlink = () =>
    run(async () => {
      const { t, showToast, ownerUserId } = latest.current;
      if (view === null || ownerUserId === null) return;
      try {
        await clearLibrarySkillAttribution({ ownerUserId, librarySkillId: view.id });
        setPending(null);
        onClosed();
        await useLibraryStore.getState().refreshLibraryViews(ownerUserId);
        await latest.current.refresh().catch(() => undefined);
        showToast(t('skillDetail.unbindSuccess', { name: view.title }), 'success');
      } catch (failure) {
        fail(failure, 'skillDetail.unbindFailed');
      }
    });

  return {
    pending,
    busy,
    requestReset: () => setPending({ kind: 'reset' }),
    requestRollback: (version: DetailVersion) => setPending({ kind: 'rollback', version }),
    requestUnlink: () => setPending({ kind: 'unlink' }),
    close: () => {
      if (!running.current) setPending(null);
    },
    confirmReset,
    confirmRollback,
    confirmUnlink,
  };
}

export type DetailCloudActions = ReturnType<typeof useDetailCloudActions>;
