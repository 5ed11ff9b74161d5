// Where a library skill is installed on this computer: a row of chips with as many as fit, a
// "more" button that lists the rest in a popover, and an add button.
import { useLayoutEffect, useRef, useState } from 'react';
import type { MouseEvent, ReactNode } from 'react';
import { createPortal } from 'react-dom';

import { IconButton } from '../kit/IconButton';
import { placeOverflowPopover } from '../kit/placePopover';
import type { PopoverPosition } from '../kit/placePopover';
import { usePopoverDismiss } from '../kit/usePopoverDismiss';
import { InstallTargetChip, InstallTargetIcon } from './InstallTargetChip';
import type { InstallTarget } from './InstallTargetChip';
import { useVisibleChipCount } from './useVisibleChipCount';

export type { InstallTarget } from './InstallTargetChip';

export interface InstallTargetChipsLabels {
  installed: string;
  more: string;
  add: string;
  remove: (name: string) => string;
}

export interface InstallTargetChipsProps {
  targets: readonly InstallTarget[];
  folderIconUrl: string;
  labels: InstallTargetChipsLabels;
  removingKey: string | null;
  onRemoveTarget: (target: InstallTarget) => void;
  onAdd: () => void;
  showInstalledLabel?: boolean;
}

const stop = (event: MouseEvent) => event.stopPropagation();

const plusIcon = <span className="iconfont icon-add-blod" aria-hidden="true" />;
const moreIcon = <span className="iconfont icon-more-horizontal-bold" aria-hidden="true" />;

// The row's items in order. The measured copy holds every chip, the "more" button and the add
// button as plain boxes of the same size.
function RowItems(props: InstallTargetChipsProps & { shown: number; moreButton: ReactNode; measuring?: boolean }) {
  const { targets, labels, showInstalledLabel = true, shown, moreButton, measuring = false } = props;
  return (
    <>
      {showInstalledLabel && (
        <span className="install-target-chips__label" data-chip-part="label">
          {labels.installed}
        </span>
      )}
      {targets.slice(0, shown).map((target) => (
        <InstallTargetChip
          key={target.key}
          target={target}
          folderIconUrl={props.folderIconUrl}
          removeLabel={labels.remove(target.name)}
          removing={props.removingKey === target.key}
          onRemove={() => props.onRemoveTarget(target)}
          measuring={measuring}
        />
      ))}
      {shown < targets.length && moreButton}
      {measuring ? (
        <>
          <span className="install-target-chips__more" data-chip-part="more">{moreIcon}</span>
          <span className="ui-icon-button install-target-chips__add" data-chip-part="add">{plusIcon}</span>
        </>
      ) : (
        <IconButton className="install-target-chips__add" label={labels.add} icon={plusIcon} onClick={props.onAdd} />
      )}
    </>
  );
}

export function InstallTargetChips(props: InstallTargetChipsProps) {
  const { targets, labels } = props;
  const rowRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLDivElement>(null);
  const moreRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<PopoverPosition | null>(null);
  const shown = useVisibleChipCount(rowRef, measureRef, targets.length, props.showInstalledLabel ?? true);
  const hidden = targets.slice(shown);
  usePopoverDismiss(open, [moreRef, popoverRef], () => setOpen(false), moreRef);

  useLayoutEffect(() => {
    if (!open) return setPosition(null);
    const button = moreRef.current;
    const popover = popoverRef.current;
    if (button === null || popover === null) return undefined;
    setPosition(
      placeOverflowPopover(
        button.getBoundingClientRect(),
        { width: popover.offsetWidth, height: popover.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
    return undefined;
  }, [open]);

  const moreButton = (
    <button
      ref={moreRef}
      type="button"
      className="install-target-chips__more"
      aria-label={labels.more}
      aria-expanded={open}
      onClick={() => setOpen((value) => !value)}
    >
      {moreIcon}
    </button>
  );

  return (
    <div className="install-target-chips" onClick={stop}>
      <div className="install-target-chips__row" ref={rowRef}>
        <RowItems {...props} shown={shown} moreButton={moreButton} />
      </div>
      <div className="install-target-chips__measure" ref={measureRef} aria-hidden="true">
        <RowItems {...props} shown={targets.length} moreButton={null} measuring />
      </div>
      {open &&
        hidden.length > 0 &&
        createPortal(
          <div
            ref={popoverRef}
            className="install-target-chips__overflow"
            role="list"
            style={position === null ? { visibility: 'hidden', top: 0, left: 0 } : position}
            onClick={stop}
          >
            {hidden.map((target) => (
              <div key={target.key} className="install-target-chips__overflow-row" role="listitem">
                <InstallTargetIcon target={target} folderIconUrl={props.folderIconUrl} />
                <span className="install-target-chips__overflow-name">{target.name}</span>
                <IconButton
                  className="install-target-chip__remove"
                  label={labels.remove(target.name)}
                  icon={<span className="iconfont icon-x-bold" aria-hidden="true" />}
                  disabled={props.removingKey === target.key}
                  onClick={() => props.onRemoveTarget(target)}
                />
              </div>
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
