// A confirmation dialog: cancel and confirm buttons, an optional checkbox, and a busy state in
// which nothing but the running action can end it.
import type { ReactNode } from 'react';

import { Button } from './Button';
import type { ButtonVariant } from './Button';
import { classNames } from './classNames';
import { Dialog } from './Dialog';

export interface PromptOption {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: ReactNode;
}

export interface PromptDialogProps {
  open: boolean;
  title: ReactNode;
  description?: ReactNode;
  cancelLabel: ReactNode;
  confirmLabel: ReactNode;
  confirmVariant?: ButtonVariant;
  className?: string;
  children?: ReactNode;
  option?: PromptOption;
  busy?: boolean;
  confirmDisabled?: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

export function PromptDialog(props: PromptDialogProps) {
  const { open, title, description, cancelLabel, confirmLabel, className, children } = props;
  const { confirmVariant = 'primary', option, busy = false, confirmDisabled = false } = props;
  const { onClose, onConfirm } = props;
  const closeUnlessBusy = () => {
    if (!busy) onClose();
  };
  return (
    <Dialog
      open={open}
      title={title}
      description={description}
      className={classNames('ui-prompt-dialog', className)}
      onClose={closeUnlessBusy}
      closeOnEscape={!busy}
      actions={
        <>
          {option !== undefined ? (
            <label className="ui-prompt-dialog__option">
              <input
                type="checkbox"
                checked={option.checked}
                disabled={busy}
                onChange={(event) => option.onChange(event.target.checked)}
              />
              <span>{option.label}</span>
            </label>
          ) : (
            <span className="ui-prompt-dialog__option" />
          )}
          <div className="ui-prompt-dialog__buttons">
            <Button className="ui-prompt-dialog__button" disabled={busy} onClick={onClose}>
              {cancelLabel}
            </Button>
            <Button
              className="ui-prompt-dialog__button"
              variant={confirmVariant}
              busy={busy}
              disabled={confirmDisabled}
              onClick={onConfirm}
            >
              {confirmLabel}
            </Button>
          </div>
        </>
      }
    >
      {children}
    </Dialog>
  );
}
