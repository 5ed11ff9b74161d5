// The native half of the link between library skills and cloud skills.
import { bytesToNumbers } from './bytes';
import { invokeCommand } from './ipc';
import type {
  CloudClaimConfirmation,
  CloudInstallResult,
  CloudReclaimWorkspace,
  CloudSkillListing,
  ClaimsResult,
  LibraryCloudObservation,
} from './records/cloudRecords';
import type { CloudWorkspaceType } from './records/libraryRecords';
import type { DownloadedSkillFile, SkillManifest } from './records/manifestRecords';

function filesAsNumbers(files: readonly DownloadedSkillFile[]) {
  return files.map((file) => ({ path: file.path, content: bytesToNumbers(file.content) }));
}

export function observeLibraryCloudVersions(
  observations: readonly LibraryCloudObservation[],
): Promise<unknown> {
  return invokeCommand('observe_library_cloud_versions', { observations });
}

export function clearLibrarySkillAttribution(args: {
  ownerUserId: string;
  librarySkillId: string;
}): Promise<null> {
  return invokeCommand('clear_library_skill_attribution', { ...args });
}

export function completeLibrarySkillClaim(args: {
  ownerUserId: string;
  librarySkillId: string;
  cloudSkillId: string;
  cloudVersionId: string;
  manifestContentHash: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
}): Promise<unknown> {
  return invokeCommand('complete_library_skill_claim', { ...args });
}

export function markLibrarySkillListingSynced(
  librarySkillId: string,
  ownerUserId: string,
): Promise<null> {
  return invokeCommand('mark_library_skill_listing_synced', { librarySkillId, ownerUserId });
}

export function applyCloudSkillIconToLibrary(args: {
  ownerUserId: string;
  cloudSkillId: string;
  icon: string;
  iconBlobRef?: string | null;
}): Promise<boolean> {
  return invokeCommand('apply_cloud_skill_icon_to_library', {
    ...args,
    iconBlobRef: args.iconBlobRef ?? null,
  });
}

export function installCloudSkillToLibrary(args: {
  ownerUserId: string;
  directoryName: string;
  manifest: SkillManifest;
  files: readonly DownloadedSkillFile[];
  cloudSkillId: string;
  cloudVersionId: string;
  workspaceId: string;
  workspaceType: CloudWorkspaceType;
  targetInstanceIds: readonly string[];
  targetProjectRoots: readonly string[];
  confirmOverwrite: boolean;
  listing: CloudSkillListing;
}): Promise<CloudInstallResult> {
  return invokeCommand('install_cloud_skill_to_library', {
    ...args,
    files: filesAsNumbers(args.files),
  });
}

export function updateManagedCloudSkill(args: {
  ownerUserId: string;
  librarySkillId: string;
  manifest: SkillManifest;
  files: readonly DownloadedSkillFile[];
  cloudVersionId: string;
  force: boolean;
}): Promise<unknown> {
  return invokeCommand('update_managed_cloud_skill', { ...args, files: filesAsNumbers(args.files) });
}

export function reconcileLibraryCloudClaims(args: {
  ownerUserId: string;
  workspaces: readonly CloudReclaimWorkspace[];
}): Promise<ClaimsResult> {
  return invokeCommand('reconcile_library_cloud_claims', { ...args });
}

export function confirmLibraryCloudClaims(args: {
  ownerUserId: string;
  decisions: readonly CloudClaimConfirmation[];
}): Promise<ClaimsResult> {
  return invokeCommand('confirm_library_cloud_claims', { ...args });
}

export function refreshLibraryIdentityIndex(ownerUserId: string): Promise<null> {
  return invokeCommand('refresh_library_identity_index', { ownerUserId });
}
