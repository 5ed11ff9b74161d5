// Claiming skills found on this computer: each is taken into the library, prepared and handed
// to the page's upload, after the user has reviewed the display values and decided about every
// similar cloud skill of the target space. A failure before the upload reopens the dialog and a
// new confirmation resumes where the claim stopped. Every reset starts a new generation; steps
// of an older one end without effect.
import { useRef, useState } from 'react';

import { executeClaim } from './claimExecution';
import type { ClaimLocalSkill, ClaimPlan, ClaimResolver, ClaimSpace, SimilarConflict } from './claimPlan';
import { prepareClaim } from './claimPreparation';
import type { PreparedClaim } from './claimPreparation';
import { loadCloudSkillDetail } from './cloudSkillDetail';
import type { CloudSkillDetail } from './cloudSkillDetail';
import { ingestRowFromScannedSkill } from './ingestRow';
import type { IngestRow } from './ingestRow';

export interface ClaimUploadSettings {
  ownerUserId: string | null;
  personalWorkspaceId: string | null;
  onResolved: ClaimResolver;
  onIngested: (skills: ClaimLocalSkill[]) => void;
  onRowOperation: (rowId: string, busy: boolean) => void;
  onError: (error: unknown, fallback: string) => void;
  prepareUploadFailedMessage: string;
  loadDetailFailedMessage: string;
}

export interface ClaimIngestDialog {
  mode: 'claim';
  rows: IngestRow[];
  busy: boolean;
  target?: ClaimSpace;
}

export interface ClaimUpload {
  similarConflict: SimilarConflict | null;
  similarDetailLoading: boolean;
  similarSkillDetail: CloudSkillDetail | null;
  startClaim: (skills: readonly ClaimLocalSkill[], target?: ClaimSpace) => void;
  resolveSimilarConflict: (choice: 'overwrite' | 'create_new') => Promise<void>;
  viewSimilarSkill: () => Promise<void>;
  closeSimilarConflict: () => void;
  closeSimilarSkillDetail: () => void;
  ingestDialog: ClaimIngestDialog | null;
  confirmIngest: (rows: IngestRow[], changeNote: string | null) => Promise<void>;
  closeIngest: () => void;
}

export function useClaimUpload(settings: ClaimUploadSettings): ClaimUpload {
  const live = useRef(settings);
  live.current = settings;
  const [similarConflict, setSimilarConflictState] = useState<SimilarConflict | null>(null);
  const [similarSkillDetail, setSimilarSkillDetail] = useState<CloudSkillDetail | null>(null);
  const [similarDetailLoading, setSimilarDetailLoading] = useState(false);
  const [ingestDialog, setIngestDialogState] = useState<ClaimIngestDialog | null>(null);
  const generation = useRef(0);
  const plan = useRef<ClaimPlan | null>(null);
  const pending = useRef<Promise<PreparedClaim | null> | null>(null);
  const dialog = useRef<ClaimIngestDialog | null>(null);
  const conflict = useRef<SimilarConflict | null>(null);
  const busy = useRef(false);
  const detailLoading = useRef(false);
  const rowIds = useRef<string[]>([]);

  const failure = () => new Error(live.current.prepareUploadFailedMessage);
  const setDialog = (next: ClaimIngestDialog | null) => {
    dialog.current = next;
    setIngestDialogState(next);
  };
  const setConflict = (next: SimilarConflict | null) => {
    conflict.current = next;
    setSimilarConflictState(next);
  };
  const setBusy = (value: boolean) => {
    busy.current = value;
    if (dialog.current !== null) setDialog({ ...dialog.current, busy: value });
  };
  const mark = (ids: readonly string[], value: boolean) => {
    for (const id of ids) live.current.onRowOperation(id, value);
  };
  const reset = () => {
    generation.current += 1;
    plan.current = null;
    pending.current = null;
    setConflict(null);
    setSimilarSkillDetail(null);
  };
  const spaceOf = (target: ClaimSpace | undefined) => target?.workspaceId || live.current.personalWorkspaceId || null;

  const prepareInBackground = async (skills: readonly ClaimLocalSkill[], run: number, target: ClaimSpace | undefined) => {
    const ids = skills.map((skill) => skill.id);
    try {
      return await prepareClaim(skills, spaceOf(target), failure);
    } catch (error) {
      if (run === generation.current) {
        mark(ids, false);
        reset();
        setDialog(null);
        live.current.onError(error, live.current.prepareUploadFailedMessage);
      }
      return null;
    } finally {
      if (run === generation.current) mark(ids, false);
    }
  };

  // Back to the dialog with the plan kept for resuming.
  const failPlan = (failed: ClaimPlan, error: unknown) => {
    setDialog({ mode: 'claim', rows: failed.rows, busy: false, target: failed.target });
    const ingested = failed.progress.filter((progress) => progress.ingested !== undefined).map((progress) => progress.entry.skill);
    if (ingested.length > 0) live.current.onIngested(ingested);
    live.current.onError(error, live.current.prepareUploadFailedMessage);
  };

  const run = async (current: ClaimPlan, started: number) => {
    const isCurrent = () => started === generation.current;
    try {
      await executeClaim(current, {
        ownerUserId: live.current.ownerUserId,
        space: spaceOf(current.target),
        isCurrent,
        failure,
        markRows: mark,
        settle: () => {
          setDialog(null);
          plan.current = null;
        },
        onResolved: live.current.onResolved,
        onUploadFailed: (error) => live.current.onError(error, live.current.prepareUploadFailedMessage),
      });
    } catch (error) {
      if (started === generation.current) failPlan(current, error);
      else live.current.onError(error, live.current.prepareUploadFailedMessage);
    }
  };

  const startClaim = (skills: readonly ClaimLocalSkill[], target?: ClaimSpace) => {
    const kept = skills.filter((skill) => skill.contentHash && skill.paths.length > 0);
    if (kept.length === 0) return;
    reset();
    rowIds.current = kept.map((skill) => skill.id);
    mark(rowIds.current, true);
    pending.current = prepareInBackground(kept, generation.current, target);
    setDialog({ mode: 'claim', rows: kept.map(ingestRowFromScannedSkill), busy: false, target });
  };

  const confirmIngest = async (rows: IngestRow[], changeNote: string | null) => {
    const open = dialog.current;
    if (open === null || busy.current) return;
    const started = generation.current;
    setBusy(true);
    try {
      let current = plan.current;
      if (current !== null) {
        current.rows = rows;
        current.changeNote = changeNote;
      } else {
        const prepared = await pending.current;
        if (started !== generation.current) return;
        pending.current = null;
        if (prepared === null || prepared === undefined) return;
        current = {
          rows,
          changeNote,
          target: open.target,
          conflicts: [...prepared.conflicts],
          progress: prepared.entries.map((entry) => ({ entry })),
        };
        plan.current = current;
      }
      const next = current.conflicts.shift();
      if (next !== undefined) {
        setDialog(null);
        setConflict(next);
        return;
      }
      await run(current, started);
    } finally {
      setBusy(false);
    }
  };

  const resolveSimilarConflict = async (choice: 'overwrite' | 'create_new') => {
    const current = plan.current;
    const shown = conflict.current;
    if (current === null || shown === null || (choice !== 'overwrite' && choice !== 'create_new')) return;
    const entry = current.progress[shown.entryIndex]?.entry;
    if (entry !== undefined) {
      entry.claimTarget = choice === 'overwrite' ? { kind: 'overwrite', cloudSkillId: shown.candidate.catalogItem.skill.id } : { kind: 'create_new' };
    }
    const next = current.conflicts.shift();
    setConflict(next ?? null);
    setSimilarSkillDetail(null);
    if (next !== undefined) return;
    const started = generation.current;
    busy.current = true;
    try {
      await run(current, started);
    } finally {
      busy.current = false;
    }
  };

  // The detail is listed in the space the similar skill belongs to, which is the space searched.
  const viewSimilarSkill = async () => {
    const shown = conflict.current;
    if (shown === null || !live.current.personalWorkspaceId || detailLoading.current) return;
    const started = generation.current;
    detailLoading.current = true;
    setSimilarDetailLoading(true);
    try {
      const entry = shown.candidate.catalogItem;
      const detail = await loadCloudSkillDetail(entry, entry.skill.workspaceId || live.current.personalWorkspaceId);
      if (started === generation.current) setSimilarSkillDetail(detail);
    } catch (error) {
      if (started === generation.current) live.current.onError(error, live.current.loadDetailFailedMessage);
    } finally {
      detailLoading.current = false;
      setSimilarDetailLoading(false);
    }
  };

  const closeSimilarConflict = () => {
    const ids = plan.current?.progress.map((progress) => progress.entry.skill.id) ?? [];
    reset();
    mark(ids, false);
  };

  const closeIngest = () => {
    if (busy.current) return;
    mark(rowIds.current, false);
    reset();
    setDialog(null);
  };

  return {
    similarConflict,
    similarDetailLoading,
    similarSkillDetail,
    startClaim,
    resolveSimilarConflict,
    viewSimilarSkill,
    closeSimilarConflict,
    closeSimilarSkillDetail: () => setSimilarSkillDetail(null),
    ingestDialog,
    confirmIngest,
    closeIngest,
  };
}
