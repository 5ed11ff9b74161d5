// Deployments into agent tools and projects.
import { invokeCommand } from './ipc';
import type {
  DeploymentOutcome,
  LinkReplacedAction,
  LinkReplacedResolution,
  ProjectDeploymentResult,
  ProjectDivergenceAction,
} from './records/libraryRecords';

export function addLibrarySkillDeployment(args: {
  librarySkillId: string;
  targetInstanceIds: readonly string[];
  targetProjectRoots: readonly string[];
  replaceConflicts: boolean;
}): Promise<DeploymentOutcome[]> {
  return invokeCommand('add_library_skill_deployment', { ...args });
}

export function removeDeployment(args: {
  librarySkillId: string;
  deploymentId: string;
}): Promise<null> {
  return invokeCommand('remove_deployment', { ...args });
}

export function pushProjectDeployment(args: {
  librarySkillId: string;
  projectRoot: string;
}): Promise<ProjectDeploymentResult> {
  return invokeCommand('push_project_deployment', { ...args });
}

export function pullProjectDeployment(args: {
  librarySkillId: string;
  projectRoot: string;
}): Promise<ProjectDeploymentResult> {
  return invokeCommand('pull_project_deployment', { ...args });
}

export function resolveProjectDivergence(args: {
  librarySkillId: string;
  projectRoot: string;
  action: ProjectDivergenceAction;
}): Promise<ProjectDeploymentResult> {
  return invokeCommand('resolve_project_divergence', { ...args });
}

export function resolveLibraryLinkReplaced(args: {
  librarySkillId: string;
  deploymentId: string;
  action: LinkReplacedAction;
}): Promise<LinkReplacedResolution> {
  return invokeCommand('resolve_library_link_replaced', { ...args });
}
