// One full-window page about one skill: header, and the overview, files and versions sections.
// It serves skills on this device and skills of a cloud space.
import { useMemo } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { FilterTabs } from '../../kit/FilterTabs';
import { changeCount } from '../../skills/fileChanges';
import type { SkillDetailPageProps } from './detailProps';
import { currentVersionOf } from '../../skills/detail/skillDetail';
import type { DetailRecord } from '../../skills/detail/skillDetail';
import { SkillDetailHeader } from './SkillDetailHeader';
import { SkillFilesSection } from './SkillFilesSection';
import { SkillOverview } from './SkillOverview';
import { SkillVersionsSection } from './SkillVersionsSection';
import { useSkillDetailState } from './useSkillDetailState';
import type { DetailSection } from './useSkillDetailState';

export function SkillDetailPage<R extends DetailRecord>(props: SkillDetailPageProps<R>) {
  const { detail, context, record } = props;
  const { t } = useI18n();
  const state = useSkillDetailState(detail, context === 'cloud' ? props.fileReader : undefined);
  const changes = detail?.fileChanges ?? null;
  const count = useMemo(() => changeCount(changes), [changes]);
  if (detail === null) return null;

  const library = record?.library ?? null;
  const current = currentVersionOf(detail.cloudVersions, context, library?.baseVersion);
  const version = context === 'device' && library?.baseVersion && current ? current.versionNo : detail.skill.version;
  const showVersions = context === 'cloud' || (detail.skill.hasCloudPointer && !detail.skill.cloudMissing);
  const sections: { value: DetailSection; label: string }[] = [
    { value: 'overview', label: t('skillDetail.overview') },
    { value: 'files', label: count > 0 ? `${t('skillDetail.files')} •` : t('skillDetail.files') },
    ...(showVersions ? [{ value: 'versions' as const, label: t('skillDetail.versions') }] : []),
  ];
  const workspaceType = context === 'cloud' ? props.workspaceType : library?.workspaceType;
  const canReset =
    context === 'device' &&
    record &&
    props.onRequestReset &&
    library !== null &&
    !detail.skill.cloudMissing &&
    record.source !== 'local' &&
    (record.actionState === 'can_upload' || record.actionState === 'conflict');
  const canSwitch =
    context === 'device' && props.onRollbackVersion !== undefined && Boolean(library?.cloudSkillId) && !detail.skill.cloudMissing;

  return (
    <Dialog open bare title={detail.skill.name} className="skill-detail-page" onClose={props.onClose}>
      <div className="skill-detail">
        <SkillDetailHeader {...(props as SkillDetailPageProps)} detail={detail} />
        <FilterTabs label={detail.skill.name} value={state.section} options={sections} onChange={state.setSection} className="skill-detail__tabs" />
        <div className="skill-detail__body">
          {state.section === 'overview' && (
            <SkillOverview detail={detail} context={context} version={version} text={state.overviewText} loading={state.loading} error={state.error} />
          )}
          {state.section === 'files' && (
            <SkillFilesSection
              detail={detail}
              selected={state.selected}
              folder={state.folder}
              text={state.previewText}
              loading={state.loading}
              error={state.error}
              onSelectFile={state.selectFile}
              onFolderChange={state.setFolder}
              onBackToList={state.clearSelection}
              headerExtra={
                canReset && record ? (
                  <Button size="small" onClick={() => props.onRequestReset?.(record)}>
                    {t('deviceSkills.resetSkill')}
                  </Button>
                ) : undefined
              }
            />
          )}
          {state.section === 'versions' && (
            <SkillVersionsSection
              versions={detail.cloudVersions}
              current={current}
              showAuthor={workspaceType === 'team' || workspaceType === 'creator'}
              onSwitch={canSwitch ? props.onRollbackVersion : undefined}
            />
          )}
        </div>
      </div>
    </Dialog>
  );
}
