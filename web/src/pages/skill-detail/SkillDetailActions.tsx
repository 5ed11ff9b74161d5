// The header's buttons: in the cloud context share, installed targets, publish and removal; in
// the device context the actions that fit the record's state.
import { detectPlatform } from '../../app/platform';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { folderPictureUrl } from '../../kit/pictures';
import { InstallTargetChips } from '../../skills/InstallTargetChips';
import { installTargetChipLabels } from '../../skills/installTargetChipLabels';
import type { SkillDetailPageProps } from './detailProps';
import type { DetailRecord, SkillDetail } from './skillDetail';

type Props = SkillDetailPageProps & { detail: SkillDetail };

export function CloudTargets(props: Props) {
  const { t } = useI18n();
  if (props.context !== 'cloud' || props.installTargets === undefined) return null;
  return (
    <InstallTargetChips
      targets={props.installTargets}
      folderIconUrl={folderPictureUrl(detectPlatform())}
      labels={installTargetChipLabels(t)}
      removingKey={props.removingTargetKey ?? null}
      onRemoveTarget={(target) => props.onRemoveTarget?.(target)}
      onAdd={() => props.onAddTarget?.()}
      showInstalledLabel={false}
    />
  );
}

export function deviceActionsOf(props: Props, record: DetailRecord) {
  const { skill } = props.detail;
  const library = record.library ?? null;
  const canUpload = record.actionState === 'can_upload' && !skill.cloudMissing;
  return {
    unbind: props.onUnbind !== undefined && skill.hasCloudPointer,
    update: props.onUpdate !== undefined && record.actionState === 'can_update',
    reupload:
      props.onReupload !== undefined &&
      canUpload &&
      record.source !== 'local' &&
      !(props.isTeamViewer?.(record) ?? false) &&
      props.isLoggedIn === true &&
      Boolean(library?.cloudSkillId),
    upload: props.onUpload !== undefined && canUpload && record.source === 'local',
    uninstall: props.onUninstall !== undefined,
  };
}

export function SkillDetailActions(props: Props) {
  const { t } = useI18n();
  if (props.context === 'cloud') {
    return (
      <div className="skill-detail__actions">
        {props.onPublishToTeam && <Button onClick={props.onPublishToTeam}>{t('skillDetail.publishToTeam')}</Button>}
        {props.onRemoveFromWorkspace && (
          <Button variant="danger" onClick={props.onRemoveFromWorkspace}>
            {t('skillDetail.removeWorkspace')}
          </Button>
        )}
      </div>
    );
  }
  const record = props.record;
  if (!record) return null;
  const shown = deviceActionsOf(props, record);
  return (
    <div className="skill-detail__actions">
      {shown.unbind && <Button onClick={() => props.onUnbind?.(record)}>{t('skillDetail.unbind')}</Button>}
      {shown.update && (
        <Button variant="primary" onClick={() => props.onUpdate?.(record)}>
          {t('deviceSkills.update')}
        </Button>
      )}
      {shown.reupload && (
        <Button variant="primary" onClick={() => props.onReupload?.(record)}>
          {t('deviceSkills.reupload')}
        </Button>
      )}
      {shown.upload && (
        <Button variant="primary" onClick={() => props.onUpload?.(record)}>
          {t('deviceSkills.upload')}
        </Button>
      )}
      {shown.uninstall && (
        <Button variant="danger" onClick={() => props.onUninstall?.(record)}>
          {t('deviceSkills.uninstall')}
        </Button>
      )}
    </div>
  );
}
