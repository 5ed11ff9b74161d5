// The dialogs of adding a cloud skill to this device: the add dialog, the target choice, the
// overwrite question and the preview of an item, in stacking order.
import { downloadBlob } from '../../cloud/contentEndpoints';
import { AddSkillDialog } from '../../dialogs/add-skill/AddSkillDialog';
import { SlugConflictPrompt } from '../../dialogs/cloud-install/SlugConflictPrompt';
import { AgentTargetDialog } from '../../dialogs/device/AgentTargetDialog';
import type { ManifestFile } from '../../host/records/manifestRecords';
import { useI18n } from '../../i18n/useI18n';
import { SkillPreviewDialog } from '../skill-detail/SkillPreviewDialog';
import type { AddCloudSkill } from './useAddCloudSkill';

const readBlob = (file: ManifestFile) => downloadBlob(file.blobHash);

export function AddCloudSkillDialogs({ add }: { add: AddCloudSkill }) {
  const { t } = useI18n();
  const choice = add.choice;
  return (
    <>
      <AddSkillDialog
        open={add.open}
        tabs={add.tabs}
        activeTabId={add.activeTabId}
        items={add.items}
        loading={add.loading}
        failure={add.failure}
        onRetry={add.retry}
        busySkillId={add.busySkillId}
        closeOnEscape={choice === null && add.previewItem === null && add.conflict === null}
        labels={{
          title: t('deviceSkills.addSkill'),
          tabsLabel: t('deviceSkills.addSkillTabsLabel'),
          loading: t('deviceSkills.addSkillLoading'),
          empty: t('deviceSkills.addSkillEmpty'),
          add: t('deviceSkills.addToSkill'),
          added: t('deviceSkills.addedToSkill'),
          versionUnavailable: t('deviceSkills.addSkillVersionUnavailable'),
          retry: t('deviceSkills.retry'),
        }}
        fileReader={readBlob}
        onTabChange={add.setTab}
        onAdd={add.add}
        onOpenDetail={add.openPreview}
        onClose={add.close}
      />
      <AgentTargetDialog
        open={choice !== null}
        title={t('deviceSkills.addSkillTargetTitle', { name: choice?.item.skill.name ?? '' })}
        description={t('deviceSkills.addSkillTargetDescription')}
        options={(choice?.targets ?? []).flatMap((target) => (target.kind === 'agent' ? [{ key: target.key, kind: 'agent' as const, agent: target.agent }] : []))}
        selectionMode="multi"
        selectedKeys={choice?.selected ?? new Set()}
        onSelectionChange={add.toggleChoice}
        confirmLabel={t('deviceSkills.confirmAddSkill')}
        cancelLabel={t('deviceSkills.cancel')}
        emptyMessage={t('deviceSkills.addSkillNoTargets')}
        onClose={add.closeChoice}
        onConfirm={add.confirmChoice}
      />
      <SlugConflictPrompt open={add.conflict !== null} busy={add.busySkillId !== null} onClose={add.closeConflict} onConfirm={add.confirmOverwrite} />
      {add.previewItem !== null && (
        <SkillPreviewDialog
          detail={add.preview}
          fileReader={readBlob}
          iconWorkspaceId={add.previewItem.workspaceId}
          iconSkillId={add.previewItem.skill.id}
          onClose={add.closePreview}
        />
      )}
    </>
  );
}
