// The choice of agent tools and projects to act on, as radio buttons or check boxes, grouped by
// kind when both kinds are offered.
import { Fragment, useId } from 'react';
import type { ReactNode } from 'react';

import type { AgentInstance } from '../../host/records/scanRecords';
import { Button } from '../../kit/Button';
import { classNames } from '../../kit/classNames';
import { Dialog } from '../../kit/Dialog';
import { Tooltip } from '../../kit/Tooltip';
import { agentDisplayName, agentIconUrl } from '../../skills/agentTools';

export interface AgentTargetOption {
  key: string;
  kind: 'agent' | 'project';
  agent?: AgentInstance;
  label?: string;
  sublabel?: string;
  icon?: ReactNode;
  iconUrl?: string;
  disabled?: boolean;
  disabledReason?: string;
}

export interface AgentTargetDialogProps {
  open: boolean;
  title: ReactNode;
  description?: ReactNode;
  options: readonly AgentTargetOption[];
  selectionMode: 'single' | 'multi';
  selectedKeys: ReadonlySet<string>;
  onSelectionChange: (key: string, checked: boolean) => void;
  stacked?: boolean;
  agentGroupLabel?: string;
  projectGroupLabel?: string;
  header?: ReactNode;
  busy?: boolean;
  confirmDisabled?: boolean;
  confirmLabel: ReactNode;
  cancelLabel: ReactNode;
  emptyMessage?: ReactNode;
  scanLabel?: ReactNode;
  scanning?: boolean;
  onScan?: () => void;
  warning?: ReactNode;
  warningTitle?: ReactNode;
  className?: string;
  onClose: () => void;
  onConfirm: () => void;
}

function optionLabel(option: AgentTargetOption): string {
  return option.label ?? (option.agent ? agentDisplayName(option.agent.toolType) : option.key);
}

function OptionPicture({ option }: { option: AgentTargetOption }) {
  if (option.icon !== undefined) return <span className="agent-target-dialog__picture">{option.icon}</span>;
  const url = option.iconUrl ?? (option.agent ? agentIconUrl(option.agent.toolType) : '');
  if (url) {
    return (
      <span className="agent-target-dialog__picture" aria-hidden="true">
        <img src={url} alt="" width={20} height={20} />
      </span>
    );
  }
  // Tools without a picture of their own (and unknown ones) get a letter badge.
  return (
    <span className="agent-target-dialog__picture agent-target-dialog__picture--letter" aria-hidden="true">
      {optionLabel(option).charAt(0).toUpperCase()}
    </span>
  );
}

export function AgentTargetDialog(props: AgentTargetDialogProps) {
  const { open, title, description, options, selectionMode, selectedKeys, onSelectionChange, busy = false } = props;
  const group = useId();
  const closeUnlessBusy = () => {
    if (!busy) props.onClose();
  };
  const mixed = options.some((o) => o.kind === 'project') && options.some((o) => o.kind === 'agent');
  return (
    <Dialog
      open={open}
      title={title}
      description={description}
      className={classNames('agent-target-dialog', 'ui-dialog--form', props.className)}
      onClose={closeUnlessBusy}
      closeOnEscape={!busy}
      actions={
        <>
          <Button variant="secondary" disabled={busy} onClick={props.onClose}>
            {props.cancelLabel}
          </Button>
          <Button variant="primary" busy={busy} disabled={props.confirmDisabled || selectedKeys.size === 0} onClick={props.onConfirm}>
            {props.confirmLabel}
          </Button>
        </>
      }
    >
      {props.header}
      {options.length === 0 ? (
        <div className="agent-target-dialog__empty">
          <p>{props.emptyMessage}</p>
          {props.onScan !== undefined && (
            <Button size="small" variant="secondary" busy={props.scanning} onClick={props.onScan}>
              {props.scanLabel}
            </Button>
          )}
        </div>
      ) : (
        <div className={classNames('agent-target-dialog__options', props.stacked && 'agent-target-dialog__options--stacked')}>
          {options.map((option, index) => {
            const heading = mixed && (index === 0 || options[index - 1]?.kind !== option.kind);
            const label = optionLabel(option);
            return (
              <Fragment key={option.key}>
                {heading && (
                  <div className="agent-target-dialog__group">
                    {option.kind === 'project' ? props.projectGroupLabel : props.agentGroupLabel}
                  </div>
                )}
                <Tooltip content={option.disabledReason ?? option.sublabel ?? label}>
                  <label className={classNames('agent-target-dialog__option', option.disabled && 'agent-target-dialog__option--disabled')}>
                    <input
                      type={selectionMode === 'single' ? 'radio' : 'checkbox'}
                      name={selectionMode === 'single' ? group : undefined}
                      checked={selectedKeys.has(option.key)}
                      disabled={option.disabled || busy}
                      onChange={(event) => onSelectionChange(option.key, event.target.checked)}
                    />
                    <OptionPicture option={option} />
                    <span className="agent-target-dialog__text">
                      <span className="agent-target-dialog__label">{label}</span>
                      {(option.disabledReason ?? option.sublabel) && (
                        <span className="agent-target-dialog__sublabel">{option.disabled && option.disabledReason ? option.disabledReason : option.sublabel}</span>
                      )}
                    </span>
                  </label>
                </Tooltip>
              </Fragment>
            );
          })}
        </div>
      )}
      {props.warning !== undefined && props.warning !== null && (
        <div className="agent-target-dialog__warning" role="note">
          {props.warningTitle ?? props.warning}
        </div>
      )}
    </Dialog>
  );
}
