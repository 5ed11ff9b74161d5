// The dialogs of the device page's install and removal operations, in stacking order.
import { AgentTargetDialog } from '../../dialogs/device/AgentTargetDialog';
import type { AgentTargetOption } from '../../dialogs/device/AgentTargetDialog';
import { ProjectConflictDialog, UninstallConfirmDialog } from '../../dialogs/device/ConfirmDialogs';
import { ScanIssuesDialog } from '../../dialogs/device/ScanIssuesDialog';
import { PublishSpacePicker } from '../../dialogs/space/PublishSpacePicker';
import type { ScanIssue } from '../../host/records/scanRecords';
import { useI18n } from '../../i18n/useI18n';
import { FolderIcon } from '../../kit/glyphs';
import { PromptDialog } from '../../kit/PromptDialog';
import { AddCloudSkillDialogs } from './AddCloudSkillDialogs';
import type { AddCloudSkill } from './useAddCloudSkill';
import type { DeviceOperations } from './useDeviceOperations';
import type { DevicePublish } from './useDevicePublish';

const lastSegment = (path: string) => path.replace(/\\/g, '/').replace(/\/+$/, '').split('/').pop() ?? path;

const toggled = (set: ReadonlySet<string>, key: string, checked: boolean) => {
  const next = new Set(set);
  if (checked) next.add(key);
  else next.delete(key);
  return next;
};

export interface DeviceDialogHostProps {
  ops: DeviceOperations;
  addSkill?: AddCloudSkill;
  publish?: DevicePublish;
  scanIssues: readonly ScanIssue[];
  scanIssuesOpen: boolean;
  onCloseScanIssues: () => void;
}

export function DeviceDialogHost({ ops, addSkill, publish, scanIssues, scanIssuesOpen, onCloseScanIssues }: DeviceDialogHostProps) {
  const { t } = useI18n();
  const install = ops.install;
  const deployments = install?.record.library?.deployments ?? [];
  const installOptions: AgentTargetOption[] = [];
  if (install !== null && install.focus !== 'project') {
    for (const agent of ops.targetAgents) {
      const done = deployments.some((d) => d.agentInstanceId === agent.instanceId);
      installOptions.push({ key: agent.instanceId, kind: 'agent', agent, disabled: done, disabledReason: done ? t('deviceSkills.addDeploymentAlreadyDeployed') : undefined });
    }
  }
  if (install !== null && install.focus !== 'agent') {
    for (const root of ops.targetProjects) {
      const done = deployments.some((d) => d.scope === 'project' && d.projectRoot === root);
      installOptions.push({
        key: root, kind: 'project', label: lastSegment(root), sublabel: root, icon: <FolderIcon />,
        disabled: done, disabledReason: done ? t('deviceSkills.addDeploymentAlreadyDeployed') : undefined,
      });
    }
  }
  const removing = ops.removeLibrary;
  const removingTargets = removing?.library?.deployments ?? [];
  return (
    <>
      {addSkill !== undefined && <AddCloudSkillDialogs add={addSkill} />}
      <UninstallConfirmDialog
        record={ops.uninstallScanned ? { name: ops.uninstallScanned.record.skill.name } : null}
        busy={ops.busy}
        onClose={() => ops.setUninstallScanned(null)}
        onConfirm={() => void ops.confirmUninstallScanned()}
      />
      <AgentTargetDialog
        open={install !== null}
        title={t('deviceSkills.addDeploymentTitle', { name: install?.record.skill.name ?? '' })}
        description={t('deviceSkills.addDeploymentDescription')}
        options={installOptions}
        selectionMode="multi"
        selectedKeys={install?.selected ?? new Set()}
        onSelectionChange={(key, checked) => {
          const allowed = ops.targetAgents.some((a) => a.instanceId === key) || ops.targetProjects.includes(key);
          if (allowed) ops.setInstall((state) => (state === null ? null : { ...state, selected: toggled(state.selected, key, checked) }));
        }}
        agentGroupLabel={t('nav.agents')}
        projectGroupLabel={t('deviceSkills.addSkillTargetGroupProjects')}
        busy={ops.busy && !ops.slugConflict}
        confirmLabel={t('deviceSkills.confirmAddDeployment')}
        cancelLabel={t('deviceSkills.cancel')}
        emptyMessage={t(install?.focus === 'project' ? 'deviceSkills.addDeploymentNoProjectTargets' : 'deviceSkills.addDeploymentNoTargets')}
        onClose={() => {
          if (!ops.busy) ops.setInstall(null);
        }}
        onConfirm={() => void ops.confirmInstall(false)}
      />
      <PromptDialog
        open={ops.ingestPrompt !== null}
        title={t(ops.ingestPrompt?.focus === 'project' ? 'deviceSkills.addToProject' : 'deviceSkills.deployToAgents')}
        description={t(ops.ingestPrompt?.focus === 'project' ? 'deviceSkills.ingestBeforeDeployProjectDescription' : 'deviceSkills.ingestBeforeDeployAgentDescription')}
        option={{
          checked: ops.ingestPrompt?.dontAsk ?? false,
          onChange: (dontAsk) => ops.setIngestPrompt((state) => (state === null ? null : { ...state, dontAsk })),
          label: t('deviceSkills.uploadPromptDontAskAgain'),
        }}
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('deviceSkills.confirmAddDeployment')}
        onClose={() => ops.setIngestPrompt(null)}
        onConfirm={ops.confirmIngestPrompt}
      />
      <PromptDialog
        open={removing !== null}
        title={t('deviceSkills.uninstallConfirmTitle')}
        className="remove-from-library-dialog"
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('deviceSkills.uninstall')}
        confirmVariant="danger"
        busy={ops.busy}
        onClose={() => ops.setRemoveLibrary(null)}
        onConfirm={() => void ops.confirmRemoveLibrary()}
      >
        <p>{t('deviceSkills.removeFromLibraryConfirmMessage', { name: removing?.skill.name ?? '' })}</p>
        {removingTargets.length > 0 && (
          <>
            <p>{t('deviceSkills.deleteTargetsIntro')}</p>
            <ul className="remove-from-library-dialog__targets">
              {removingTargets.map((d) => (
                <li key={d.id}>
                  {d.targetPath}
                  {(d.healthStatus === 'locally_modified' || d.healthStatus === 'diverged') && t('deviceSkills.deleteTargetModified')}
                </li>
              ))}
            </ul>
          </>
        )}
      </PromptDialog>
      <ScanIssuesDialog open={scanIssuesOpen && scanIssues.length > 0} issues={scanIssues} onClose={onCloseScanIssues} />
      {publish !== undefined && (
        <>
          <PublishSpacePicker publication={publish.team} spaces={publish.teams} kind="team" texts="deviceSkills" />
          <PublishSpacePicker publication={publish.circle} spaces={publish.circles} kind="circle" texts="deviceSkills" />
        </>
      )}
      <PromptDialog
        open={ops.unlinkProject !== null}
        title={t('deviceSkills.removeProjectDeploymentConfirmTitle')}
        description={t('deviceSkills.removeProjectDeploymentConfirmMessage', { name: ops.unlinkProject?.record.skill.name ?? '' })}
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('deviceSkills.confirmRemoveProjectDeployment')}
        confirmVariant="danger"
        busy={ops.busy}
        onClose={() => ops.setUnlinkProject(null)}
        onConfirm={() => void ops.confirmUnlinkProject()}
      />
      <ProjectConflictDialog
        record={ops.projectConflict?.record.skill.name ?? null}
        busy={ops.busy}
        onClose={() => ops.setProjectConflict(null)}
        onConfirm={(action) => void ops.confirmResolveProject(action)}
      />
      <AgentTargetDialog
        open={ops.copy !== null}
        title={t('deviceSkills.copySkillTitle')}
        description={t('deviceSkills.copySkillDescription')}
        options={ops.targetAgents.map((agent) => ({ key: agent.instanceId, kind: 'agent' as const, agent }))}
        selectionMode="multi"
        selectedKeys={ops.copy?.selected ?? new Set()}
        onSelectionChange={(key, checked) => ops.setCopy((state) => (state === null ? null : { ...state, selected: toggled(state.selected, key, checked) }))}
        busy={ops.busy}
        confirmLabel={t('deviceSkills.copySkillConfirm')}
        cancelLabel={t('deviceSkills.cancel')}
        emptyMessage={t('deviceSkills.addDeploymentNoTargets')}
        onClose={() => {
          if (!ops.busy) ops.setCopy(null);
        }}
        onConfirm={() => void ops.confirmCopy()}
      />
      <PromptDialog
        open={ops.slugConflict}
        title={t('deviceSkills.slugConflictTitle')}
        description={t('deviceSkills.slugConflictDescription')}
        cancelLabel={t('deviceSkills.cancel')}
        confirmLabel={t('deviceSkills.slugConflictReplace')}
        confirmVariant="danger"
        busy={ops.busy}
        onClose={() => ops.setSlugConflict(false)}
        onConfirm={() => void ops.confirmInstall(true)}
      />
    </>
  );
}
