// The start page: the library skills of this device, their detail page and the display
// information dialog. Cards, scope and the cloud actions come with the rest of the device page.
import { useCallback, useState } from 'react';

import { SkillIngestDialog } from '../../dialogs/ingest/SkillIngestDialog';
import { useI18n } from '../../i18n/useI18n';
import { PageHeader } from '../../kit/PageHeader';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { SkillDetailPage } from '../skill-detail/SkillDetailPage';
import { detailRecordOf } from './libraryDetail';
import { LibrarySkillEntries } from './LibrarySkillEntries';
import { useDeviceSkillDetail } from './useDeviceSkillDetail';
import { useEditDisplayInfo } from './useEditDisplayInfo';
import { useSkillIconSave } from './useSkillIconSave';

export function DeviceSkillsPage() {
  const { t } = useI18n();
  const views = useLibraryStore((state) => state.libraryViews);
  const [iconReload, setIconReload] = useState(0);
  const detail = useDeviceSkillDetail();
  const { showIcon } = detail;
  const onIconShown = useCallback(
    (librarySkillId: string, icon: string) => {
      showIcon(librarySkillId, icon);
      setIconReload((value) => value + 1);
    },
    [showIcon],
  );
  const saveIcon = useSkillIconSave(onIconShown);
  const edit = useEditDisplayInfo(saveIcon);
  const openView = detail.view;

  return (
    <div className="device-skills-page">
      <PageHeader title={t('deviceSkills.pageTitle')} />
      <LibrarySkillEntries views={views} iconReload={iconReload} onOpenDetail={detail.openDetail} onEditInfo={edit.openEdit} />
      {openView !== null && (
        <SkillDetailPage
          context="device"
          detail={detail.detail}
          record={detailRecordOf(openView)}
          onClose={detail.close}
          onIconSaved={(icon, reference) => saveIcon(openView, icon, reference)}
        />
      )}
      <SkillIngestDialog
        open={edit.editing !== null}
        mode="edit"
        rows={edit.editing?.rows ?? noRows}
        busy={edit.busy}
        onClose={edit.closeEdit}
        onConfirm={(rows) => void edit.confirmEdit(rows)}
      />
    </div>
  );
}

const noRows: never[] = [];
