// "Edit display info" of a library skill: the metadata dialog in its edit mode and what saving
// does on this device. Only values that differ from what the skill shows today are sent; a skill
// linked with a cloud skill also takes a changed name, description or tags to its cloud listing.
import { useCallback, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { syncCloudListing } from '../../cloud/cloudListing';
import { displayOverrides } from '../../cloud/ingestRow';
import type { IngestRow } from '../../cloud/ingestRow';
import { useAuthStore } from '../../cloud/useAuthStore';
import { setLibrarySkillDisplayMetadata } from '../../host/libraryCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { useI18n } from '../../i18n/useI18n';
import { useToast } from '../../kit/toastContext';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { ingestRowFromLibrarySkill } from '../../dialogs/ingest/ingestRows';

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((item, i) => item === b[i]);

// The arguments of the metadata command for one edited row, or null when nothing changed.
export function displayMetadataChanges(row: IngestRow) {
  const overrides = displayOverrides(row) ?? {};
  const tagsChanged = !sameList(row.values.tags, row.projectionTags);
  const changes = {
    ...(overrides.displayName !== undefined ? { displayName: overrides.displayName } : {}),
    ...(overrides.displayDescription !== undefined ? { displayDescription: overrides.displayDescription } : {}),
    ...(overrides.displayVersion !== undefined ? { displayVersion: overrides.displayVersion } : {}),
    ...(tagsChanged ? { tags: [...row.values.tags] } : {}),
  };
  return Object.keys(changes).length > 0 ? changes : null;
}

export function useEditDisplayInfo(saveIcon: (view: LibrarySkillListItem, icon: string, iconBlobRef: string | null) => Promise<void>) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [editing, setEditing] = useState<{ view: LibrarySkillListItem; rows: IngestRow[] } | null>(null);
  const [busy, setBusy] = useState(false);

  const openEdit = useCallback((view: LibrarySkillListItem) => setEditing({ view, rows: [ingestRowFromLibrarySkill(view)] }), []);
  const closeEdit = useCallback(() => setEditing(null), []);

  const confirmEdit = useCallback(
    async (rows: IngestRow[]) => {
      const row = rows[0];
      if (editing === null || row === undefined) return;
      const { view } = editing;
      setBusy(true);
      try {
        const changes = displayMetadataChanges(row);
        if (changes !== null) await setLibrarySkillDisplayMetadata({ librarySkillId: view.id, ...changes });
        if (row.iconTouched && row.values.icon) await saveIcon(view, row.values.icon, row.values.iconBlobRef);
        const ownerUserId = useAuthStore.getState().session?.user.id ?? null;
        const listingChanged = changes !== null && (changes.displayName !== undefined || changes.displayDescription !== undefined || changes.tags !== undefined);
        if (listingChanged && view.attribution !== null) {
          // Silent on failure: the listing then stays "stale" and the card offers to submit it.
          await syncCloudListing(ownerUserId, view.id, view.attribution.cloudSkillId, view.attribution.workspaceId, {
            name: changes.displayName ?? view.title,
            description: changes.displayDescription ?? view.description,
            tags: changes.tags ?? [...view.tags],
          });
        }
        setEditing(null);
        await useLibraryStore.getState().refreshLibraryViews(ownerUserId);
        const name = row.values.displayName.trim() || view.title;
        showToast(t('deviceSkills.editInfoSaved', { name }), 'success');
      } catch (failure) {
        showToast(sanitizeError(failure, t('deviceSkills.editInfoFailed'), t), 'error');
      } finally {
        setBusy(false);
      }
    },
    [editing, saveIcon, showToast, t],
  );

  return { editing, busy, openEdit, closeEdit, confirmEdit };
}
