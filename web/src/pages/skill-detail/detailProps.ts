// The props of the skill detail page in its two contexts.
import type { InstallTarget } from '../../skills/InstallTargetChips';
import type { DetailContext, DetailRecord, DetailVersion, FileReader, SkillDetail } from '../../skills/detail/skillDetail';

export interface CommonDetailProps {
  detail: SkillDetail | null;
  context: DetailContext;
  onClose: () => void;
  onIconSaved?: (icon: string, reference: string) => Promise<void> | void;
  iconWorkspaceId?: string | null;
  iconSkillId?: string | null;
}

export interface CloudDetailProps {
  fileReader?: FileReader;
  workspaceId?: string | null;
  workspaceType?: string | null;
  installTargets?: readonly InstallTarget[];
  removingTargetKey?: string | null;
  onRemoveTarget?: (target: InstallTarget) => void;
  onAddTarget?: () => void;
  onShare?: () => void;
  onPublishToTeam?: () => void;
  onRemoveFromWorkspace?: () => void;
}

export interface DeviceDetailProps<R extends DetailRecord = DetailRecord> {
  record?: R | null;
  isLoggedIn?: boolean;
  isTeamViewer?: (record: R) => boolean;
  onRequestReset?: (record: R) => void;
  onUpload?: (record: R) => void;
  onUpdate?: (record: R) => void;
  onReupload?: (record: R) => void;
  onUninstall?: (record: R) => void;
  onUnbind?: (record: R) => void;
  onRollbackVersion?: (version: DetailVersion) => void;
}

export type SkillDetailPageProps<R extends DetailRecord = DetailRecord> = CommonDetailProps & CloudDetailProps & DeviceDetailProps<R>;
