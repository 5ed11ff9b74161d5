// The native half of a claim: every skill not yet in the library is taken in, every library
// folder without a manifest is prepared, and the batch for the upload is built. What succeeded
// is recorded on the plan, so a resumed claim neither takes a skill in twice nor prepares a
// folder twice.
import { ingestSkillIntoLibrary, setLibrarySkillDisplayMetadata } from '../host/libraryCommands';
import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import { prepareSkillUpload } from '../host/skillFileCommands';
import type { ClaimBatchEntry, ClaimPlan, ClaimProgress, ClaimResolver } from './claimPlan';
import { defaultVersion, displayOverrides } from './ingestRow';

function projectRootsOf(progress: ClaimProgress): Record<string, string> {
  const roots: Record<string, string> = {};
  for (const observation of progress.entry.skill.observations) {
    if (observation.projectRoot) roots[observation.path] = observation.projectRoot;
  }
  return roots;
}

// Stops quietly (false) when the claim was reset meanwhile.
export async function ingestPending(plan: ClaimPlan, space: string, current: () => boolean, failure: () => Error): Promise<boolean> {
  for (const progress of plan.progress) {
    if (progress.ingested !== undefined) continue;
    if (!current()) return false;
    const { skill } = progress.entry;
    const paths = skill.observations.map((observation) => observation.path);
    if (paths.length === 0) throw failure();
    const row = plan.rows.find((candidate) => candidate.key === skill.id);
    const changes = row === undefined ? null : displayOverrides(row);
    const { displayVersion, ...overrides } = changes ?? {};
    const result = await ingestSkillIntoLibrary({
      paths,
      projectRoots: projectRootsOf(progress),
      overrides: Object.keys(overrides).length > 0 ? overrides : undefined,
      workspaceId: space,
    });
    const name = row?.values.displayName.trim() ?? '';
    const description = row?.values.displayDescription.trim() ?? '';
    progress.ingested = {
      librarySkillId: result.librarySkillId,
      libraryPath: result.libraryPath,
      iconBlobRef: result.iconBlobRef ?? null,
      tags: Array.isArray(result.tags) ? result.tags : [],
      displayName: name !== '' ? name : skill.name,
      displayDescription: description !== '' ? description : skill.description,
      displayVersion: displayVersion ?? null,
    };
  }
  return true;
}

export async function prepareLibraryFolders(plan: ClaimPlan, current: () => boolean, failure: () => Error): Promise<boolean> {
  for (const progress of plan.progress) {
    if (progress.ingested === undefined || progress.manifest !== undefined) continue;
    if (!current()) return false;
    const [prepared] = await prepareSkillUpload([progress.ingested.libraryPath]);
    if (prepared === undefined) throw failure();
    progress.manifest = prepared.manifest;
  }
  return true;
}

export function claimBatch(plan: ClaimPlan, space: string, workspaceType: CloudWorkspaceType): ClaimBatchEntry[] {
  return plan.progress.map(({ entry, ingested, manifest }) => {
    const done = ingested!;
    const target = entry.claimTarget;
    return {
      skill: { ...entry.skill, name: done.displayName, description: done.displayDescription },
      preparedFolders: [{ path: done.libraryPath, manifest: manifest! }],
      library: {
        librarySkillId: done.librarySkillId,
        libraryPath: done.libraryPath,
        cloudSkillId: target?.kind === 'overwrite' ? target.cloudSkillId : null,
        workspaceId: space,
        workspaceType,
        iconBlobRef: done.iconBlobRef,
        tags: done.tags,
      },
    };
  });
}

export interface ClaimExecutionContext {
  ownerUserId: string | null;
  space: string | null;
  // False once the claim was reset; the remaining steps then end quietly.
  isCurrent: () => boolean;
  failure: () => Error;
  markRows: (ids: readonly string[], busy: boolean) => void;
  // Called once the batch is built while the claim is current: from here nothing is resumed.
  settle: () => void;
  onResolved: ClaimResolver;
  onUploadFailed: (error: unknown) => void;
}

// A failure before the batch reaches the page's upload rejects, and the plan keeps what was done.
export async function executeClaim(plan: ClaimPlan, context: ClaimExecutionContext): Promise<void> {
  const { ownerUserId, space, isCurrent, failure } = context;
  if (ownerUserId === null || space === null) throw failure();
  const versionText = defaultVersion(plan.rows[0]?.values.version ?? plan.progress[0]?.entry.skill.version);
  const ids = plan.progress.map((progress) => progress.entry.skill.id);
  context.markRows(ids, true);
  try {
    if (!(await ingestPending(plan, space, isCurrent, failure))) return;
    if (!(await prepareLibraryFolders(plan, isCurrent, failure))) return;
    const batch = claimBatch(plan, space, plan.target?.workspaceType ?? 'personal');
    if (isCurrent()) context.settle();
    let failedIds: string[];
    try {
      failedIds = await context.onResolved(batch, 'claim', versionText, plan.changeNote);
    } catch (error) {
      context.onUploadFailed(error);
      return;
    }
    // A display version is written only for skills whose upload went through.
    await Promise.all(
      plan.progress.flatMap(({ ingested }) =>
        ingested?.displayVersion && !failedIds.includes(ingested.librarySkillId)
          ? [setLibrarySkillDisplayMetadata({ librarySkillId: ingested.librarySkillId, displayVersion: ingested.displayVersion }).catch(() => undefined)]
          : [],
      ),
    );
  } finally {
    context.markRows(ids, false);
  }
}
