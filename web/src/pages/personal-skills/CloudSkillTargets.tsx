// Where one cloud skill is installed on this computer, as chips with removal and an add button.
import { detectPlatform } from '../../app/platform';
import { useI18n } from '../../i18n/useI18n';
import { folderPictureUrl } from '../../kit/pictures';
import { type InstallTarget, InstallTargetChips } from '../../skills/InstallTargetChips';
import { installTargetChipLabels } from '../../skills/installTargetChipLabels';

export interface CloudSkillTargetsProps {
  targets: readonly InstallTarget[];
  removingKey: string | null;
  onRemove: (target: InstallTarget) => void;
  onAdd: () => void;
}

export function CloudSkillTargets({ targets, removingKey, onRemove, onAdd }: CloudSkillTargetsProps) {
  const { t } = useI18n();
  return (
    <InstallTargetChips
      targets={targets}
      folderIconUrl={folderPictureUrl(detectPlatform())}
      labels={installTargetChipLabels(t)}
      removingKey={removingKey}
      onRemoveTarget={onRemove}
      onAdd={onAdd}
    />
  );
}
