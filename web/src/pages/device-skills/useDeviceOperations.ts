// Placing skills on this device and taking them away, from the cards of the device page: installs
// into tools and projects (with the name-collision question before anything is sent), copies while
// signed out, removals, uninstalls and the project copies. Each operation runs once at a time and
// ends in one toast and a refresh.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { uploadLibrarySkillToPersonalSpace } from '../../cloud/uploadLibrarySkill';
import { uninstallWithReports } from '../../cloud/uninstallWithReports';
import { openLocalPath } from '../../host/appCommands';
import {
  addLibrarySkillDeployment,
  pullProjectDeployment,
  pushProjectDeployment,
  removeDeployment,
  resolveProjectDivergence,
} from '../../host/deploymentCommands';
import { copySkillToAgents, ingestSkillIntoLibrary, removeFromLibrary } from '../../host/libraryCommands';
import type { DeploymentRecord, ProjectDivergenceAction } from '../../host/records/libraryRecords';
import type { AgentInstance, ScanSource } from '../../host/records/scanRecords';
import type { TextKey } from '../../i18n/dictionaries';
import type { TranslateFn } from '../../i18n/useI18n';
import type { ToastKind } from '../../kit/toastContext';
import { agentDisplayName } from '../../skills/agentTools';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { folderNameOf, localPathOf, projectRootsByPath } from '../../skills/deviceRecords';
import { projectDeploymentOf } from './cardRules';
import { isPromptSuppressed, suppressPrompt } from './suppressedPrompts';
import { useSingleRun } from './useSingleRun';
import type { PromptId } from './suppressedPrompts';

export type InstallFocus = 'agent' | 'project';

export interface OperationsContext {
  records: readonly DeviceSkillRecord[];
  agents: readonly AgentInstance[];
  scanSources: readonly ScanSource[];
  project: string | null;
  agent: string | null;
  ownerUserId: string | null;
  personalSpaceId: string | null;
  t: TranslateFn;
  showToast: (message: string, kind?: ToastKind) => number;
  refresh: () => Promise<void>;
  rescan: () => Promise<unknown>;
  // Loads the cloud catalogue again, so a skill just uploaded is no longer taken for one the cloud lacks.
  reloadCatalog: () => Promise<void>;
  // Told when a skill's folders left this device, so a view still showing it can close.
  onRemoved?: (record: DeviceSkillRecord) => void;
}

export interface InstallState {
  record: DeviceSkillRecord;
  focus: InstallFocus;
  selected: Set<string>;
}

const collator = () => new Intl.Collator('zh-CN');
const normalize = (path: string) => path.replace(/\\/g, '/').replace(/\/+$/, '');
const lastSegment = (path: string) => normalize(path).split('/').pop() ?? path;

export function deploymentTargetAgents(agents: readonly AgentInstance[]): AgentInstance[] {
  const c = collator();
  return agents
    .filter((a) => a.configDir !== null || a.skillDirs.length > 0)
    .sort((a, b) => c.compare(agentDisplayName(a.toolType), agentDisplayName(b.toolType)));
}

export function deploymentTargetProjects(records: readonly DeviceSkillRecord[], sources: readonly ScanSource[]): string[] {
  const roots = new Set<string>();
  for (const s of sources) if (s.kind === 'project') roots.add(s.path);
  for (const r of records) {
    for (const root of r.skill.projectRoots) roots.add(root);
    for (const d of r.library?.deployments ?? []) if (d.scope === 'project' && d.projectRoot) roots.add(d.projectRoot);
  }
  const c = collator();
  return [...roots].sort((a, b) => c.compare(lastSegment(a), lastSegment(b)));
}

// The chosen targets that already hold another library skill's folder of the same name.
export function installCollisions(
  record: DeviceSkillRecord,
  records: readonly DeviceSkillRecord[],
  instanceIds: readonly string[],
  projectRoots: readonly string[],
): string[] {
  const folder = folderNameOf(record);
  const own = record.library?.librarySkillId;
  const others = records.filter((r) => r.library !== undefined && r.library.librarySkillId !== own).flatMap((r) => r.library!.deployments);
  const agentHits = instanceIds.filter((id) =>
    others.some((d) => d.scope === 'agent_global' && d.agentInstanceId === id && lastSegment(d.targetPath) === folder),
  );
  const projectHits = projectRoots.filter((root) =>
    others.some((d) => d.scope === 'project' && normalize(d.targetPath) === `${normalize(root)}/.agents/skills/${folder}`),
  );
  return [...agentHits, ...projectHits];
}

function errorText(t: TranslateFn, failure: unknown, fallback: TextKey): string {
  return sanitizeError(failure, t(fallback), t);
}

export function useDeviceOperations(ctx: OperationsContext) {
  const latest = useRef(ctx);
  latest.current = ctx;
  // One operation at a time: a second press while one runs is ignored.
  const { busy, run } = useSingleRun();

  const [install, setInstall] = useState<InstallState | null>(null);
  const [slugConflict, setSlugConflict] = useState(false);
  const [ingestPrompt, setIngestPrompt] = useState<{ record: DeviceSkillRecord; focus: InstallFocus; promptId: PromptId; dontAsk: boolean } | null>(null);
  const [pendingInstall, setPendingInstall] = useState<{ librarySkillId: string; focus: InstallFocus } | null>(null);
  const [copy, setCopy] = useState<{ path: string; name: string; selected: Set<string> } | null>(null);
  const [removeLibrary, setRemoveLibrary] = useState<DeviceSkillRecord | null>(null);
  const [uninstallScanned, setUninstallScanned] = useState<{ record: DeviceSkillRecord; toolType: string | null } | null>(null);
  const [unlinkProject, setUnlinkProject] = useState<{ record: DeviceSkillRecord; deployment: DeploymentRecord } | null>(null);
  const [projectConflict, setProjectConflict] = useState<{ record: DeviceSkillRecord; deployment: DeploymentRecord } | null>(null);

  const quietRescan = () => latest.current.rescan().catch(() => undefined);

  const targetAgents = useMemo(() => deploymentTargetAgents(ctx.agents), [ctx.agents]);
  const targetProjects = useMemo(() => deploymentTargetProjects(ctx.records, ctx.scanSources), [ctx.records, ctx.scanSources]);

  const ingestThenInstall = useCallback(
    (record: DeviceSkillRecord, focus: InstallFocus) =>
      run(async () => {
        const { t, showToast, personalSpaceId, ownerUserId } = latest.current;
        const paths = record.skill.observations.map((o) => o.path);
        if (paths.length === 0 || personalSpaceId === null || ownerUserId === null) {
          showToast(t('deviceSkills.linkProjectFailed'), 'error');
          return;
        }
        try {
          const result = await ingestSkillIntoLibrary({
            paths,
            projectRoots: projectRootsByPath(record.skill.observations),
            workspaceId: personalSpaceId,
          });
          await latest.current.rescan();
          await latest.current.refresh();
          setPendingInstall({ librarySkillId: result.librarySkillId, focus });
          uploadLibrarySkillToPersonalSpace({
            ownerUserId,
            workspaceId: personalSpaceId,
            deviceName: t('deviceSkills.currentDevice'),
            librarySkillId: result.librarySkillId,
            libraryPath: result.libraryPath,
            name: record.skill.name,
            description: record.skill.description,
          }).then(
            async () => {
              await latest.current.reloadCatalog().catch(() => undefined);
              await latest.current.refresh();
            },
            () => latest.current.showToast(t('deviceSkills.ingestUploadFailed'), 'warning'),
          );
        } catch (failure) {
          showToast(errorText(t, failure, 'deviceSkills.linkProjectFailed'), 'error');
        }
      }),
    [run],
  );

  // Once the new library skill is among the records, its install dialog opens.
  useEffect(() => {
    if (pendingInstall === null) return;
    const record = ctx.records.find((r) => r.library?.librarySkillId === pendingInstall.librarySkillId);
    if (record === undefined) return;
    setPendingInstall(null);
    setInstall({ record, focus: pendingInstall.focus, selected: new Set() });
  }, [pendingInstall, ctx.records]);

  const openInstall = useCallback(
    (record: DeviceSkillRecord, focus: InstallFocus) => {
      const { t, showToast, ownerUserId } = latest.current;
      if (record.library !== undefined) {
        setInstall({ record, focus, selected: new Set() });
        return;
      }
      if (ownerUserId === null) {
        if (focus === 'project') {
          showToast(t('deviceSkills.loginToUpload'), 'info');
          return;
        }
        const path = localPathOf(record.skill);
        if (path === null) showToast(t('deviceSkills.linkProjectFailed'), 'error');
        else setCopy({ path, name: record.skill.name, selected: new Set() });
        return;
      }
      const promptId: PromptId = focus === 'project' ? 'ingest-before-deploy-project' : 'ingest-before-deploy-agent';
      if (isPromptSuppressed(promptId)) void ingestThenInstall(record, focus);
      else setIngestPrompt({ record, focus, promptId, dontAsk: false });
    },
    [ingestThenInstall],
  );

  const confirmIngestPrompt = useCallback(() => {
    if (ingestPrompt === null) return;
    if (ingestPrompt.dontAsk) suppressPrompt(ingestPrompt.promptId);
    setIngestPrompt(null);
    void ingestThenInstall(ingestPrompt.record, ingestPrompt.focus);
  }, [ingestPrompt, ingestThenInstall]);

  const confirmInstall = useCallback(
    (forced: boolean) =>
      run(async () => {
        const current = install;
        const { t, showToast, records } = latest.current;
        if (current === null || current.record.library === undefined) return;
        const agentKeys = new Set(targetAgents.map((a) => a.instanceId));
        const projectKeys = new Set(targetProjects);
        const instanceIds = [...current.selected].filter((key) => agentKeys.has(key));
        const projectRoots = [...current.selected].filter((key) => projectKeys.has(key) && !agentKeys.has(key));
        if (!forced && installCollisions(current.record, records, instanceIds, projectRoots).length > 0) {
          setSlugConflict(true);
          return;
        }
        const name = current.record.skill.name;
        try {
          const outcomes = await addLibrarySkillDeployment({
            librarySkillId: current.record.library.librarySkillId,
            targetInstanceIds: instanceIds,
            targetProjectRoots: projectRoots,
            replaceConflicts: forced,
          });
          const success = outcomes.filter((o) => o.success).length;
          const failed = outcomes.length - success;
          await latest.current.refresh();
          setSlugConflict(false);
          setInstall(null);
          if (success > 0) {
            if (failed === 0) showToast(t('deviceSkills.deployAdded', { name, success }), 'success');
            else showToast(t('deviceSkills.deployAddedPartial', { name, success, failed }), 'warning');
          }
          const firstFailure = outcomes.find((o) => !o.success);
          if (firstFailure !== undefined) {
            showToast(sanitizeError(firstFailure.error ?? '', t('deviceSkills.deployAddPartialFailed'), t), 'error');
          }
          void quietRescan();
        } catch (failure) {
          setSlugConflict(false);
          showToast(errorText(t, failure, 'deviceSkills.deployAddFailed'), 'error');
        }
      }),
    [run, install, targetAgents, targetProjects],
  );

  const confirmCopy = useCallback(
    () =>
      run(async () => {
        const { t, showToast } = latest.current;
        if (copy === null) return;
        try {
          const result = await copySkillToAgents({ sourcePath: copy.path, agentInstanceIds: [...copy.selected] });
          if (result.errors.length > 0) {
            showToast(t('deviceSkills.copySkillPartial', { ok: result.copied.length, fail: result.errors.length }), 'warning');
          } else {
            showToast(t('deviceSkills.copySkillSuccess', { name: copy.name, count: result.copied.length }), 'success');
          }
          setCopy(null);
          await quietRescan();
          await latest.current.refresh();
        } catch (failure) {
          showToast(errorText(t, failure, 'deviceSkills.copySkillFailed'), 'error');
        }
      }),
    [run, copy],
  );

  const confirmRemoveLibrary = useCallback(
    () =>
      run(async () => {
        const { t, showToast } = latest.current;
        const record = removeLibrary;
        if (record?.library === undefined) return;
        try {
          await removeFromLibrary(record.library.librarySkillId);
          await quietRescan();
          await latest.current.refresh();
          setRemoveLibrary(null);
          latest.current.onRemoved?.(record);
          showToast(t('deviceSkills.removedFromLibrary', { name: record.skill.name }), 'success');
        } catch (failure) {
          showToast(errorText(t, failure, 'deviceSkills.removeFromLibraryFailed'), 'error');
        }
      }),
    [run, removeLibrary],
  );

  const uninstall = useCallback(
    (record: DeviceSkillRecord) => {
      const { agent, project, t, showToast } = latest.current;
      const toolType = project === null ? agent : null;
      if (record.library === undefined) {
        setUninstallScanned({ record, toolType });
        return;
      }
      const deployments = record.library.deployments;
      const ofTool = toolType === null ? [] : deployments.filter((d) => d.toolType === toolType);
      // Without a tool, or when the tool holds every installation, the skill leaves the library:
      // that is always asked first.
      if (toolType === null || ofTool.length === deployments.length) {
        setRemoveLibrary(record);
        return;
      }
      void run(async () => {
        try {
          for (const d of ofTool) await removeDeployment({ librarySkillId: record.library!.librarySkillId, deploymentId: d.id });
          await quietRescan();
          await latest.current.refresh();
          showToast(t('deviceSkills.deployRemoved', { name: record.skill.name }), 'success');
        } catch (failure) {
          await latest.current.refresh();
          showToast(errorText(t, failure, 'deviceSkills.uninstallSkillFailed'), 'error');
        }
      });
    },
    [run],
  );

  const confirmUninstallScanned = useCallback(
    () =>
      run(async () => {
        const { t, showToast } = latest.current;
        if (uninstallScanned === null) return;
        const { record, toolType } = uninstallScanned;
        const name = record.skill.name;
        const paths =
          toolType === null ? record.skill.paths : record.skill.observations.filter((o) => o.agentToolType === toolType).map((o) => o.path);
        try {
          const removed = await uninstallWithReports({ paths });
          setUninstallScanned(null);
          if (removed.length > 0) {
            latest.current.onRemoved?.(record);
            await quietRescan();
            showToast(t('deviceSkills.uninstallSuccess', { name }), 'success');
          }
        } catch (failure) {
          showToast(sanitizeError(failure, t('deviceSkills.uninstallFailed', { name }), t), 'error');
        }
      }),
    [run, uninstallScanned],
  );

  const startUnlinkProject = useCallback((record: DeviceSkillRecord) => {
    const { t, showToast, project } = latest.current;
    const deployment = projectDeploymentOf(record, project);
    if (deployment === null) showToast(t('deviceSkills.removeProjectDeploymentNoTarget'), 'warning');
    else setUnlinkProject({ record, deployment });
  }, []);

  // A project command: the call, a refresh and a quiet rescan, then `done` (closing its dialog) and
  // the success toast; a failure shows its fallback text and leaves the dialog open.
  const projectStep = async (call: () => Promise<unknown>, success: string, fallback: TextKey, done?: () => void) => {
    const { t, showToast } = latest.current;
    try {
      await call();
      await latest.current.refresh();
      await quietRescan();
      done?.();
      showToast(success, 'success');
    } catch (failure) {
      showToast(errorText(t, failure, fallback), 'error');
    }
  };

  const confirmUnlinkProject = useCallback(
    () =>
      run(async () => {
        if (unlinkProject === null) return;
        const { record, deployment } = unlinkProject;
        await projectStep(
          () => removeDeployment({ librarySkillId: deployment.librarySkillId, deploymentId: deployment.id }),
          latest.current.t('deviceSkills.deployRemoved', { name: record.skill.name }),
          'deviceSkills.deployRemoveFailed',
          () => setUnlinkProject(null),
        );
      }),
    [run, unlinkProject],
  );

  const projectCall = useCallback(
    (record: DeviceSkillRecord, call: 'push' | 'pull') =>
      run(async () => {
        const { t, project } = latest.current;
        const deployment = projectDeploymentOf(record, project);
        if (deployment === null || deployment.projectRoot === null) return;
        const args = { librarySkillId: deployment.librarySkillId, projectRoot: deployment.projectRoot };
        const push = call === 'push';
        await projectStep(
          () => (push ? pushProjectDeployment(args) : pullProjectDeployment(args)),
          t(push ? 'deviceSkills.projectPushed' : 'deviceSkills.projectPulled', { name: record.skill.name }),
          push ? 'deviceSkills.projectPushFailed' : 'deviceSkills.projectPullFailed',
        );
      }),
    [run],
  );

  const startResolveProject = useCallback((record: DeviceSkillRecord) => {
    const deployment = projectDeploymentOf(record, latest.current.project);
    if (deployment !== null) setProjectConflict({ record, deployment });
  }, []);

  const confirmResolveProject = useCallback(
    (action: ProjectDivergenceAction) =>
      run(async () => {
        if (projectConflict === null) return;
        const { record, deployment } = projectConflict;
        const projectRoot = deployment.projectRoot;
        if (projectRoot === null) return;
        await projectStep(
          () => resolveProjectDivergence({ librarySkillId: deployment.librarySkillId, projectRoot, action }),
          latest.current.t('deviceSkills.projectResolved', { name: record.skill.name }),
          'deviceSkills.projectConflictResolveFailed',
          () => setProjectConflict(null),
        );
      }),
    [run, projectConflict],
  );

  const openFolder = useCallback(async (path: string) => {
    const { t, showToast } = latest.current;
    try {
      await openLocalPath(path);
    } catch {
      showToast(t('deviceSkills.openDirectoryFailed'), 'error');
    }
  }, []);

  return {
    busy,
    targetAgents,
    targetProjects,
    install,
    setInstall,
    slugConflict,
    setSlugConflict,
    ingestPrompt,
    setIngestPrompt,
    confirmIngestPrompt,
    copy,
    setCopy,
    confirmCopy,
    removeLibrary,
    setRemoveLibrary,
    confirmRemoveLibrary,
    uninstallScanned,
    setUninstallScanned,
    confirmUninstallScanned,
    unlinkProject,
    setUnlinkProject,
    confirmUnlinkProject,
    projectConflict,
    setProjectConflict,
    confirmResolveProject,
    openInstall,
    confirmInstall,
    uninstall,
    startUnlinkProject,
    pushProject: (record: DeviceSkillRecord) => projectCall(record, 'push'),
    pullProject: (record: DeviceSkillRecord) => projectCall(record, 'pull'),
    startResolveProject,
    openFolder,
  };
}

export type DeviceOperations = ReturnType<typeof useDeviceOperations>;
