// The install dialog of a space's cloud skill and its overwrite question, driven by
// useCloudSkillInstall. The texts come from the page's own group ("personalSkills", "teamSkills").
import { useI18n } from '../../i18n/useI18n';
import { AgentTargetDialog } from '../device/AgentTargetDialog';
import { type AgentInstallTarget, installTargetOptions } from './installTargets';
import { SlugConflictPrompt } from './SlugConflictPrompt';
import type { CloudSkillInstall } from './useCloudSkillInstall';

export type InstallTextGroup = 'personalSkills' | 'teamSkills';

export interface CloudInstallDialogsProps {
  install: CloudSkillInstall;
  targets: readonly AgentInstallTarget[];
  texts: InstallTextGroup;
  // Each of an instance's skill folders as an option of its own, the folder shown beneath.
  showFolders?: boolean;
}

export function CloudInstallDialogs({ install, targets, texts, showFolders = false }: CloudInstallDialogsProps) {
  const { t } = useI18n();
  const record = install.pending;
  const version = record?.latestVersion ?? null;
  const executable = version?.manifest.files.some((file) => file.executable) ?? false;
  return (
    <>
      <AgentTargetDialog
        open={record !== null}
        className="cloud-install-dialog"
        title={t(`${texts}.installTitle`, { name: record?.skill.name ?? '' })}
        description={t(`${texts}.installDescription`)}
        options={installTargetOptions(targets, install.installed, t(`${texts}.installedTarget`), showFolders)}
        selectionMode="multi"
        selectedKeys={install.selected}
        onSelectionChange={install.toggle}
        busy={install.busy && !install.conflict}
        confirmDisabled={version === null}
        confirmLabel={t(`${texts}.confirmInstall`)}
        cancelLabel={t(`${texts}.cancel`)}
        emptyMessage={t(`${texts}.noTargets`)}
        scanLabel={t(`${texts}.scanTargets`)}
        scanning={install.scanning}
        onScan={() => void install.scan()}
        warning={executable ? t(`${texts}.executableWarning`) : undefined}
        onClose={install.close}
        onConfirm={() => void install.confirm(false)}
      />
      <SlugConflictPrompt open={install.conflict} busy={install.busy} onClose={install.closeConflict} onConfirm={() => void install.confirm(true)} />
    </>
  );
}
