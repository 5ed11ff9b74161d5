// The state of the create-space flow that the sidebar hosts: the dialog's values, the creation
// through the workspace actions and, once a space was created, the team space page.
import { useCallback, useState } from 'react';

import type { CloudWorkspace } from '../../cloud/records';
import { useWorkspaceActions } from '../../cloud/useWorkspaceActions';
import type { SpaceAudience } from '../../dialogs/space/TeamCreateDialog';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useNavigationStore } from '../../stores/useNavigationStore';

interface FlowState {
  open: boolean;
  audience: SpaceAudience;
  name: string;
  description: string;
  avatarHash: string | null;
  avatarPreview: string | null;
  avatarUploading: boolean;
}

const closedFlow: FlowState = {
  open: false,
  audience: 'team',
  name: '',
  description: '',
  avatarHash: null,
  avatarPreview: null,
  avatarUploading: false,
};

function errorText(error: unknown): string {
  return error instanceof Error ? error.message.trim() : '';
}

export function useCreateSpaceFlow(currentTeam: CloudWorkspace | null, refresh: (selectId?: string) => Promise<void>) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [flow, setFlow] = useState<FlowState>(closedFlow);
  const onError = useCallback(
    (_kind: string, error: unknown) => {
      const message = errorText(error);
      showToast(message !== '' ? message : t('teamSkills.operationFailed'), 'error');
    },
    [showToast, t],
  );
  const actions = useWorkspaceActions({ currentTeam, refreshWorkspaceCatalog: refresh, onError });

  const reset = useCallback(() => {
    setFlow((state) => {
      if (state.avatarPreview !== null) URL.revokeObjectURL(state.avatarPreview);
      return closedFlow;
    });
  }, []);

  const close = useCallback(() => {
    if (!actions.creating) reset();
  }, [actions.creating, reset]);

  const confirm = useCallback(async () => {
    const name = flow.name.trim();
    if (name === '') return;
    const description = flow.description.trim();
    const created = await actions.create({
      name,
      workspaceType: flow.audience,
      ...(description !== '' ? { description } : {}),
      ...(flow.avatarHash !== null ? { avatarBlobHash: flow.avatarHash } : {}),
    });
    if (created) {
      reset();
      useNavigationStore.getState().navigate({ page: 'team-skills' });
    }
  }, [actions, flow, reset]);

  return {
    flow,
    creating: actions.creating,
    openDialog: () => setFlow({ ...closedFlow, open: true }),
    close,
    confirm,
    setAudience: (audience: SpaceAudience) => setFlow((state) => ({ ...state, audience })),
    setName: (name: string) => setFlow((state) => ({ ...state, name })),
    setDescription: (description: string) => setFlow((state) => ({ ...state, description })),
    setAvatarUploading: useCallback((avatarUploading: boolean) => setFlow((state) => ({ ...state, avatarUploading })), []),
    setAvatarUploaded: useCallback(
      (hash: string, preview: string) =>
        setFlow((state) => {
          if (state.avatarPreview !== null) URL.revokeObjectURL(state.avatarPreview);
          return { ...state, avatarHash: hash, avatarPreview: preview };
        }),
      [],
    ),
  };
}
