// The device page's operations that concern a skill's link with the cloud: uploads (with the
// choice of space, the claim of skills not yet in the library and the display-information
// dialog), new versions, updates with their risk question, cloud conflicts and the follow-up of
// versions kept back by content review. Each ends in toasts and a refresh; the card of a skill in
// flight shows its row operation.
import { useCallback, useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { applyCloudUpdate, installationsOf } from '../../cloud/applyCloudUpdate';
import type { ClaimBatchEntry, ClaimLocalSkill } from '../../cloud/claimPlan';
import { defaultVersion, displayOverrides } from '../../cloud/ingestRow';
import type { IngestRow } from '../../cloud/ingestRow';
import { pollReviewStatus } from '../../cloud/pollReviewStatus';
import type { CloudSkill, CloudWorkspace } from '../../cloud/records';
import { useCloudConflictResolution } from '../../cloud/sync/useCloudConflictResolution';
import type { ConflictOutcome } from '../../cloud/sync/useCloudConflictResolution';
import { uploadLibrarySkillToSpace } from '../../cloud/uploadLibrarySkill';
import { useClaimUpload } from '../../cloud/useClaimUpload';
import { ingestRowFromLibrarySkill } from '../../dialogs/ingest/ingestRows';
import type { IngestLibraryValues } from '../../dialogs/ingest/ingestRows';
import { setLibrarySkillIconRecord } from '../../host/iconCommands';
import { forkLibrarySkillToSpace, listLibrarySkills, relocateLibrarySkillToSpace, setLibrarySkillDisplayMetadata } from '../../host/libraryCommands';
import type { CloudWorkspaceType } from '../../host/records/libraryRecords';
import { prepareSkillUpload } from '../../host/skillFileCommands';
import type { DeviceSkillRecord, LibraryInfo } from '../../skills/deviceRecords';
import { projectRootsByPath } from '../../skills/deviceRecords';
import { useLibraryStore } from '../../stores/useLibraryStore';
import type { RowOperation } from './cardRules';
import {
  needsSpacePicker,
  pendingSkillCount,
  publishModeOf,
  spaceMoveOf,
  updateRiskOf,
  uploadOutcomeKeys,
  uploadTargetOf,
} from './cloudUploadRules';
import type { PendingReview, UploadMode, UploadTarget } from './cloudUploadRules';
import { cloudLinksOf, publishPrepared } from './publishPrepared';
import type { PreparedUploadEntry, UploadLibrarySource } from './publishPrepared';
import type { OperationsContext } from './useDeviceOperations';

export interface CloudOperationsContext
  extends Pick<OperationsContext, 'ownerUserId' | 'personalSpaceId' | 't' | 'showToast' | 'refresh' | 'rescan'> {
  workspaces: readonly CloudWorkspace[];
  reloadCatalog: () => Promise<void>;
  learnCloudSkill: (skill: CloudSkill) => void;
  // Asks the cards to read their icons again after files changed.
  onFilesChanged: () => void;
}

export interface ManagedUploadDialog {
  mode: 'upload' | 'submit';
  rows: IngestRow[];
  entry: PreparedUploadEntry;
  // "version" adds a version to a linked cloud skill, "claim" creates one.
  publishMode: 'version' | 'claim';
}

export interface UpdateRiskState {
  record: DeviceSkillRecord;
  kind: 'executable' | 'overwrite';
  force: boolean;
}

export interface SpacePickerState {
  record: DeviceSkillRecord;
  selected: string;
}

// What a managed upload sends and how its dialog is prefilled.
interface ManagedSource {
  library: UploadLibrarySource;
  display: IngestLibraryValues;
}

function displayOf(library: LibraryInfo, record: DeviceSkillRecord): IngestLibraryValues {
  return {
    id: library.librarySkillId,
    title: library.displayTitle || record.skill.name,
    description: library.displayDescription,
    version: library.displayVersion,
    icon: library.displayIcon,
    iconBlobRef: library.iconBlobRef,
    iconSource: library.displayIconSource as IngestLibraryValues['iconSource'],
    tags: library.tags,
  };
}

const workspaceTypeOf = (value: string | null): CloudWorkspaceType | null =>
  value === 'personal' || value === 'team' || value === 'creator' ? value : null;

export function managedSourceOf(record: DeviceSkillRecord, libraryPath: string, target: UploadTarget | null): ManagedSource | null {
  const library = record.library;
  if (library === undefined) return null;
  return {
    library: {
      librarySkillId: library.librarySkillId,
      libraryPath,
      cloudSkillId: library.cloudSkillId,
      workspaceId: target?.workspaceId ?? library.workspaceId,
      workspaceType: target?.workspaceType ?? workspaceTypeOf(library.workspaceType),
      iconBlobRef: library.iconBlobRef,
      tags: [...library.tags],
    },
    display: displayOf(library, record),
  };
}

// A scanned skill as the claim takes it.
export function claimSkillOf(record: DeviceSkillRecord): ClaimLocalSkill {
  const view = record.skill;
  const roots = projectRootsByPath(view.observations);
  return {
    id: view.id,
    name: view.name,
    description: view.description,
    version: view.version,
    icon: view.icon,
    contentHash: view.contentHash,
    paths: view.paths,
    observations: view.observations.map((o) => ({ path: o.path, projectRoot: roots[o.path] ?? null })),
  };
}

const claimEntryOf = (entry: ClaimBatchEntry): PreparedUploadEntry => ({
  rowId: entry.skill.id,
  name: entry.skill.name,
  description: entry.skill.description,
  preparedFolders: entry.preparedFolders,
  library: { ...entry.library },
  overwriteCloudSkillId: entry.library.cloudSkillId,
});

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((item, i) => item === b[i]);

export function useDeviceCloudOperations(ctx: CloudOperationsContext) {
  const latest = useRef(ctx);
  latest.current = ctx;
  const [rowOps, setRowOps] = useState<Readonly<Record<string, RowOperation>>>({});
  const [spacePicker, setSpacePicker] = useState<SpacePickerState | null>(null);
  const [managed, setManaged] = useState<ManagedUploadDialog | null>(null);
  const [managedBusy, setManagedBusy] = useState(false);
  const managedRunning = useRef(false);
  const [risk, setRisk] = useState<UpdateRiskState | null>(null);
  const updating = useRef(new Set<string>());

  const setRowOp = useCallback((rowId: string, op: RowOperation | null) => {
    setRowOps((current) => {
      if (op === null) {
        if (!(rowId in current)) return current;
        const { [rowId]: _gone, ...rest } = current;
        return rest;
      }
      return current[rowId] === op ? current : { ...current, [rowId]: op };
    });
  }, []);

  const toastError = (failure: unknown, fallback: string) => {
    const { t, showToast } = latest.current;
    showToast(sanitizeError(failure, fallback, t), 'error');
  };
  const quietRescan = () => latest.current.rescan().catch(() => undefined);
  const quietRefresh = () => latest.current.refresh().catch(() => undefined);

  // Announces the versions kept back by content review and follows each until it is decided.
  const followReviews = (pending: readonly PendingReview[]) => {
    const { t, showToast } = latest.current;
    if (pending.length === 0) return;
    showToast(t('teamSkills.reviewPendingBatch', { count: pendingSkillCount(pending) }), 'info');
    for (const review of pending) {
      pollReviewStatus({
        workspaceId: review.workspaceId,
        skillId: review.skillId,
        versionId: review.versionId,
        onApproved: () => {
          latest.current.showToast(latest.current.t('teamSkills.reviewApproved', { name: review.name }), 'success');
          void latest.current.reloadCatalog().catch(() => undefined);
          void quietRefresh();
        },
        onRejected: () => latest.current.showToast(latest.current.t('teamSkills.reviewRejected', { name: review.name }), 'error'),
      });
    }
  };

  // Uploads the prepared entries and reports the outcome; resolves to the library skill ids whose
  // upload failed.
  const publishEntries = async (entries: readonly PreparedUploadEntry[], mode: UploadMode, versionNo: string, note: string | null) => {
    const { t, ownerUserId, personalSpaceId } = latest.current;
    const outcome = await publishPrepared(entries, mode, versionNo, note, {
      ownerUserId,
      personalSpaceId,
      deviceName: t('deviceSkills.currentDevice'),
      workspaceUnavailable: t('skills.workspaceUnavailable'),
      upload: uploadLibrarySkillToSpace,
      setUploading: (rowId, uploading) => setRowOp(rowId, uploading ? 'uploading' : null),
      onCloudSkill: (skill) => latest.current.learnCloudSkill(skill),
      linkedCloudSkills: async (owner) => cloudLinksOf(await listLibrarySkills(false, owner), owner),
    });
    const createsCloudSkill = entries.some((entry) => entry.library?.cloudSkillId === null && !entry.overwriteCloudSkillId);
    const keys = uploadOutcomeKeys(mode, createsCloudSkill);
    const first = outcome.succeeded[0];
    // A claim took its skills into the library before uploading: the cards show that even when
    // every upload failed.
    if (mode === 'claim') await quietRescan();
    if (first !== undefined) {
      await latest.current.reloadCatalog().catch(() => undefined);
      await quietRefresh();
      latest.current.showToast(t(keys.success, { name: first.entry.name, count: outcome.succeeded.length }), 'success');
      followReviews(outcome.pending);
    }
    const failure = outcome.failed[0];
    if (first === undefined && mode === 'claim') await quietRefresh();
    if (failure !== undefined) toastError(failure.error, t(keys.failure, { count: outcome.failed.length }));
    return outcome.failed.flatMap(({ entry }) => (entry.library === null ? [] : [entry.library.librarySkillId]));
  };

  const claim = useClaimUpload({
    ownerUserId: ctx.ownerUserId,
    personalWorkspaceId: ctx.personalSpaceId,
    onResolved: (batch, _mode, versionText, changeNote) => publishEntries(batch.map(claimEntryOf), 'claim', versionText, changeNote),
    onIngested: () => {
      void quietRescan().then(quietRefresh);
    },
    onRowOperation: (rowId, busy) => setRowOp(rowId, busy ? 'uploading' : null),
    onError: (error, fallback) => toastError(error, fallback),
    prepareUploadFailedMessage: ctx.t('skills.prepareUploadFailed'),
    loadDetailFailedMessage: ctx.t('skills.loadDetailFailed'),
  });

  // The library folder the store knows for a skill (it may have moved since the records were built).
  const libraryFolderOf = (librarySkillId: string, fallback: string) =>
    useLibraryStore.getState().libraryViews.find((v) => v.id === librarySkillId)?.libraryPath ?? fallback;

  const prepareManaged = async (mode: 'upload' | 'submit', source: ManagedSource, record: DeviceSkillRecord) => {
    const { t } = latest.current;
    try {
      const folder = libraryFolderOf(source.library.librarySkillId, source.library.libraryPath);
      const [prepared] = await prepareSkillUpload([folder]);
      if (prepared === undefined) throw new Error(t('skills.prepareUploadFailed'));
      const entry: PreparedUploadEntry = {
        rowId: record.skill.id,
        name: source.display.title,
        description: source.display.description,
        preparedFolders: [{ path: folder, manifest: prepared.manifest }],
        library: { ...source.library, libraryPath: folder },
      };
      setManaged({ mode, rows: [ingestRowFromLibrarySkill(source.display)], entry, publishMode: publishModeOf(mode, source.library.cloudSkillId) });
    } catch (failure) {
      toastError(failure, t('skills.prepareUploadFailed'));
    }
  };

  const submit = useCallback((record: DeviceSkillRecord) => {
    const source = record.library === undefined ? null : managedSourceOf(record, record.library.libraryPath, null);
    if (source !== null) return prepareManaged('submit', source, record);
    return Promise.resolve();
  }, []);

  // A library skill going to a chosen space is moved there, or forked when another space holds it.
  const uploadToSpace = async (record: DeviceSkillRecord, library: LibraryInfo, target: UploadTarget) => {
    const { t } = latest.current;
    try {
      const args = { librarySkillId: library.librarySkillId, workspaceId: target.workspaceId };
      const move = spaceMoveOf(library.attributionWorkspaceIds, target);
      const result = move === 'fork' ? await forkLibrarySkillToSpace(args) : await relocateLibrarySkillToSpace(args);
      useLibraryStore.getState().updateLibraryViewPath(result.librarySkillId, result.libraryPath, result.relPath);
      const base = managedSourceOf(record, result.libraryPath, target) as ManagedSource;
      const source: ManagedSource =
        move === 'fork'
          ? {
              library: { ...base.library, librarySkillId: result.librarySkillId, cloudSkillId: null, iconBlobRef: null, tags: [] },
              display: {
                ...base.display,
                id: result.librarySkillId,
                title: record.skill.name,
                description: record.skill.description,
                version: record.skill.version,
                icon: record.skill.icon,
                iconBlobRef: null,
                iconSource: record.skill.icon ? 'author' : null,
                tags: [],
              },
            }
          : base;
      await prepareManaged('upload', source, record);
    } catch (failure) {
      toastError(failure, t('skills.uploadFailed'));
    }
  };

  const startUpload = (record: DeviceSkillRecord, target: UploadTarget | null) => {
    const library = record.library;
    if (library === undefined) {
      claim.startClaim([claimSkillOf(record)], target ?? undefined);
      return;
    }
    if (target === null) {
      void prepareManaged('upload', managedSourceOf(record, library.libraryPath, null) as ManagedSource, record);
      return;
    }
    void uploadToSpace(record, library, target);
  };

  const upload = (record: DeviceSkillRecord) => {
    const { t, showToast, ownerUserId, workspaces } = latest.current;
    if (ownerUserId === null) {
      showToast(t('deviceSkills.loginToUpload'), 'info');
      return;
    }
    if (needsSpacePicker(record, workspaces)) {
      setSpacePicker({ record, selected: 'personal' });
      return;
    }
    startUpload(record, uploadTargetOf('personal', workspaces));
  };

  const confirmSpacePicker = () => {
    if (spacePicker === null) return;
    const target = uploadTargetOf(spacePicker.selected, latest.current.workspaces);
    setSpacePicker(null);
    startUpload(spacePicker.record, target);
  };

  // Confirming the display-information dialog of an upload or a submit: the display values are
  // saved on this device first, then the version goes up; a failed upload brings the dialog back.
  const confirmManaged = async (rows: IngestRow[], note: string | null) => {
    const open = managed;
    const row = rows[0];
    if (open === null || row === undefined || managedRunning.current) return;
    const library = open.entry.library as UploadLibrarySource;
    const { t } = latest.current;
    managedRunning.current = true;
    setManagedBusy(true);
    setManaged(null);
    try {
      const overrides = displayOverrides(row, true) ?? {};
      const tagsChanged = !sameList(row.values.tags, row.projectionTags);
      await setLibrarySkillDisplayMetadata({
        librarySkillId: library.librarySkillId,
        ...(overrides.displayName !== undefined ? { displayName: overrides.displayName } : {}),
        ...(overrides.displayDescription !== undefined ? { displayDescription: overrides.displayDescription } : {}),
        ...(tagsChanged ? { tags: [...row.values.tags] } : {}),
      });
      if (overrides.icon !== undefined) await setLibrarySkillIconRecord(library.librarySkillId, overrides.icon, overrides.iconBlobRef ?? null);
    } catch (failure) {
      managedRunning.current = false;
      setManagedBusy(false);
      toastError(failure, t('skills.prepareUploadFailed'));
      return;
    }
    const name = row.values.displayName.trim() || open.entry.name;
    const description = row.values.displayDescription.trim() || open.entry.description;
    const version = defaultVersion(row.values.version);
    const entry: PreparedUploadEntry = {
      ...open.entry,
      name,
      description,
      library: { ...library, tags: [...row.values.tags], iconBlobRef: row.values.iconBlobRef ?? library.iconBlobRef },
    };
    try {
      const failed = await publishEntries([entry], open.mode, version, note);
      if (failed.length > 0) setManaged({ ...open, rows });
      else await setLibrarySkillDisplayMetadata({ librarySkillId: library.librarySkillId, displayVersion: version }).catch(() => undefined);
    } finally {
      managedRunning.current = false;
      setManagedBusy(false);
    }
  };

  const closeManaged = () => {
    if (!managedRunning.current) setManaged(null);
  };

  const runUpdate = async (record: DeviceSkillRecord, force: boolean) => {
    const { t, showToast, ownerUserId } = latest.current;
    const library = record.library;
    const version = record.latestVersion;
    const rowId = record.skill.id;
    if (version === null || library === undefined || !library.cloudSkillId || updating.current.has(rowId)) return;
    updating.current.add(rowId);
    setRowOp(rowId, 'updating');
    try {
      if (ownerUserId === null) {
        setRowOp(rowId, 'retryable_error');
        showToast(t('skills.workspaceUnavailable'), 'error');
        return;
      }
      await applyCloudUpdate({
        ownerUserId,
        librarySkillId: library.librarySkillId,
        cloudSkillId: library.cloudSkillId,
        version,
        force,
        workspaceId: library.workspaceId,
        installations: installationsOf(library.deployments),
      });
      await quietRescan();
      await quietRefresh();
      setRowOp(rowId, null);
      latest.current.onFilesChanged();
      showToast(t('deviceSkills.updateSuccess', { name: record.skill.name }), 'success');
    } catch (failure) {
      setRowOp(rowId, 'retryable_error');
      toastError(failure, t('deviceSkills.updateFailed'));
    } finally {
      updating.current.delete(rowId);
    }
  };

  const update = (record: DeviceSkillRecord, force = false) => {
    const question = updateRiskOf(record, force);
    if (question !== null) setRisk({ record, ...question });
    else void runUpdate(record, force);
  };

  const confirmRisk = () => {
    if (risk === null) return;
    setRisk(null);
    void runUpdate(risk.record, risk.force);
  };

  // Keep local without a pending conflict opens the submit dialog instead; that is no resolution
  // to report.
  const keptLocalBySubmit = useRef(false);
  const onConflictOutcome = (outcome: ConflictOutcome) => {
    const { t, showToast } = latest.current;
    const submitted = keptLocalBySubmit.current;
    keptLocalBySubmit.current = false;
    if (outcome.kind === 'keep_local' && submitted) return;
    if (outcome.kind === 'error') toastError(outcome.error, t('deviceSkills.cloudConflictFailed'));
    else showToast(t(outcome.kind === 'keep_local' ? 'deviceSkills.cloudConflictKeptLocal' : 'deviceSkills.cloudConflictKeptRemote'), 'success');
  };
  const conflict = useCloudConflictResolution<DeviceSkillRecord>(
    quietRefresh,
    (record) => {
      keptLocalBySubmit.current = true;
      return submit(record);
    },
    (record) => update(record, true),
    onConflictOutcome,
  );

  return {
    rowOperationOf: (record: DeviceSkillRecord): RowOperation | undefined => rowOps[record.skill.id],
    upload,
    submit,
    update,
    resolveConflict: (record: DeviceSkillRecord) => void conflict.open(record),
    spacePicker,
    setSpacePicker,
    confirmSpacePicker,
    managed,
    managedBusy,
    confirmManaged,
    closeManaged,
    claim,
    risk,
    closeRisk: () => setRisk(null),
    confirmRisk,
    conflict,
  };
}

export type DeviceCloudOperations = ReturnType<typeof useDeviceCloudOperations>;
