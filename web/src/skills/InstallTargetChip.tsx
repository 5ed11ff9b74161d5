// One installed target: the agent tool's picture (or the folder picture and the project's name)
// with its remove button. The `measuring` form draws the same boxes without anything interactive,
// for the hidden copy of the row that is measured.
import { IconButton } from '../kit/IconButton';
import { agentIconUrl } from './agentTools';

export interface InstallTarget {
  key: string;
  kind: 'agent' | 'project';
  toolType?: string;
  name: string;
  deploymentIds: string[];
}

export function InstallTargetIcon({ target, folderIconUrl }: { target: InstallTarget; folderIconUrl: string }) {
  const url = target.kind === 'project' ? folderIconUrl : agentIconUrl(target.toolType ?? '');
  if (url === '') {
    return (
      <span className="install-target-chip__icon install-target-chip__icon--fallback" aria-hidden="true">
        {target.name.charAt(0).toUpperCase()}
      </span>
    );
  }
  return <img className="install-target-chip__icon" src={url} alt="" />;
}

const crossIcon = <span className="iconfont icon-x-bold" aria-hidden="true" />;

export function InstallTargetChip(props: {
  target: InstallTarget;
  folderIconUrl: string;
  removeLabel: string;
  removing: boolean;
  onRemove: () => void;
  measuring?: boolean;
}) {
  const { target, measuring = false } = props;
  return (
    <span className="install-target-chip" data-chip-part="chip" title={measuring ? undefined : target.name}>
      <InstallTargetIcon target={target} folderIconUrl={props.folderIconUrl} />
      {target.kind === 'project' ? (
        <span className="install-target-chip__name">{target.name}</span>
      ) : (
        <span className="sr-only">{target.name}</span>
      )}
      {measuring ? (
        <span className="ui-icon-button install-target-chip__remove">{crossIcon}</span>
      ) : (
        <IconButton
          className="install-target-chip__remove"
          label={props.removeLabel}
          icon={crossIcon}
          disabled={props.removing}
          onClick={props.onRemove}
        />
      )}
    </span>
  );
}
