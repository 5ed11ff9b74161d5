// The space picker of a page's publication into team spaces or circles, in the page's words; it
// is open while the publication waits for the choice of spaces.
import type { PublishTargetKind } from '../../cloud/publishTexts';
import type { PublishToSpace } from '../../cloud/usePublishToSpace';
import { useI18n } from '../../i18n/useI18n';
import { type PickableSpace, SpacePickerDialog } from './SpacePickerDialog';

export interface PublishSpacePickerProps<R> {
  publication: PublishToSpace<R>;
  spaces: readonly PickableSpace[];
  kind: PublishTargetKind;
  texts: 'personalSkills' | 'deviceSkills';
}

export function PublishSpacePicker<R>({ publication, spaces, kind, texts }: PublishSpacePickerProps<R>) {
  const { t } = useI18n();
  const which = kind === 'circle' ? 'Circle' : 'Team';
  return (
    <SpacePickerDialog
      open={publication.pendingRecord !== null}
      teams={spaces}
      title={t(`${texts}.publishPick${which}Title`)}
      description={t(`${texts}.publishPick${which}Description`)}
      confirmLabel={t(`${texts}.publishPick${which}Confirm`)}
      cancelLabel={t(`${texts}.cancel`)}
      busy={publication.busy}
      onClose={publication.close}
      onConfirm={(chosen) => void publication.confirm(chosen)}
    />
  );
}
