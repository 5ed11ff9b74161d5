// What the add-skill dialog shows for the active space while it has no items: the space is still
// loading, its load failed (shown with a retry), or it loaded and is empty. "Empty" is said only
// after a load that succeeded, and a failed load never looks like one still running.
export type AddSkillLoad = { status: 'loading' } | { status: 'loaded' } | { status: 'failed'; failure: unknown };

export interface AddSkillLoadInputs {
  // The space whose tab is active; null while the user has no spaces listed.
  activeTabId: string | null;
  catalogReady: boolean;
  failedWorkspaces: ReadonlyMap<string, unknown>;
  workspacesLoading: boolean;
  workspacesError: unknown;
  retrying: boolean;
}

const hasError = (error: unknown) => error !== null && error !== undefined && error !== '';

export function addSkillLoadOf(inputs: AddSkillLoadInputs): AddSkillLoad {
  if (inputs.retrying) return { status: 'loading' };
  const { activeTabId, failedWorkspaces } = inputs;
  if (activeTabId === null) {
    // No space to show: the list of spaces itself failed, is on its way, or is really empty.
    if (hasError(inputs.workspacesError)) return { status: 'failed', failure: inputs.workspacesError };
    return inputs.workspacesLoading ? { status: 'loading' } : { status: 'loaded' };
  }
  if (failedWorkspaces.has(activeTabId)) return { status: 'failed', failure: failedWorkspaces.get(activeTabId) };
  // A load ends either ready or with failures; neither yet means the first load still runs.
  if (!inputs.catalogReady && failedWorkspaces.size === 0) return { status: 'loading' };
  return { status: 'loaded' };
}
