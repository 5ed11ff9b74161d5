// The Space Settings tab's edited values and their saving: taken afresh from the space on every
// opening, saved when a field is left or an avatar upload finishes. Saves run one at a time; one
// asked for meanwhile runs once more afterwards with the values of that moment.
import { useCallback, useEffect, useRef, useState } from 'react';

import type { CloudWorkspace, WorkspaceChange } from '../../cloud/records';

export interface EditedSettings {
  name: string;
  description: string;
  avatarBlobHash: string | null;
}

const fromSpace = (space: CloudWorkspace | null): EditedSettings => ({
  name: space?.name ?? '',
  description: space?.description ?? '',
  avatarBlobHash: null,
});

export function useSpaceSettingsForm(
  workspace: CloudWorkspace | null,
  open: boolean,
  onSaveSettings: (change: WorkspaceChange) => Promise<unknown>,
) {
  const spaceId = open ? (workspace?.id ?? null) : null;
  const [edited, setEditedState] = useState<EditedSettings>(() => fromSpace(workspace));
  const [avatarPreview, setAvatarPreview] = useState<string | null>(null);
  const [avatarUploading, setAvatarUploading] = useState(false);
  const values = useRef(edited);
  const marks = useRef({ running: false, wanted: false });
  const latest = useRef({ workspace, onSaveSettings });
  latest.current = { workspace, onSaveSettings };

  const setEdited = useCallback((change: (current: EditedSettings) => EditedSettings) => {
    values.current = change(values.current);
    setEditedState(values.current);
  }, []);

  // Every opening starts afresh from the space; closing forgets the edits.
  useEffect(() => {
    setEdited(() => fromSpace(latest.current.workspace));
    setAvatarPreview(null);
    setAvatarUploading(false);
    marks.current.wanted = false;
  }, [spaceId, setEdited]);

  const save = useCallback(async () => {
    if (marks.current.running) {
      marks.current.wanted = true;
      return;
    }
    marks.current.running = true;
    try {
      do {
        marks.current.wanted = false;
        const { name, description, avatarBlobHash } = values.current;
        const change: WorkspaceChange = { name: name.trim(), description: description.trim() };
        if (avatarBlobHash !== null) change.avatarBlobHash = avatarBlobHash;
        await latest.current.onSaveSettings(change).catch(() => undefined);
        // Only the picture this save sent is dropped: one uploaded meanwhile still goes out with
        // the follow-up save.
        if (avatarBlobHash !== null) {
          setEdited((current) => (current.avatarBlobHash === avatarBlobHash ? { ...current, avatarBlobHash: null } : current));
        }
      } while (marks.current.wanted);
    } finally {
      marks.current.running = false;
    }
  }, [setEdited]);

  const onAvatarUploaded = useCallback(
    (hash: string, preview: string) => {
      setAvatarPreview(preview);
      setEdited((current) => ({ ...current, avatarBlobHash: hash }));
      void save();
    },
    [save, setEdited],
  );

  return {
    edited,
    avatarPreview,
    avatarUploading,
    setName: useCallback((name: string) => setEdited((current) => ({ ...current, name })), [setEdited]),
    setDescription: useCallback((description: string) => setEdited((current) => ({ ...current, description })), [setEdited]),
    setAvatarUploading,
    onAvatarUploaded,
    save,
  };
}

export type SpaceSettingsForm = ReturnType<typeof useSpaceSettingsForm>;
