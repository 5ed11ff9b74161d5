// A modal dialog on a backdrop: header with title and close button, body and action row.
import { useId, useRef } from 'react';
import type { MouseEvent, ReactNode } from 'react';

import { useI18n } from '../i18n/useI18n';
import { classNames } from './classNames';
import { CrossIcon } from './icons';
import { useDialogFocus } from './useDialogFocus';

export interface DialogProps {
  open: boolean;
  title: ReactNode;
  titleAccessory?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
  className?: string;
  bare?: boolean;
  onClose: () => void;
  closeOnEscape?: boolean;
}

export function Dialog(props: DialogProps) {
  const { open, title, titleAccessory, description, children, actions } = props;
  const { className = '', bare = false, onClose, closeOnEscape = true } = props;
  const { t } = useI18n();
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const descriptionId = useId();
  useDialogFocus(open, panelRef, onClose, closeOnEscape);
  if (!open) return null;

  // Only a press on the backdrop itself closes: a drag that starts in the panel does not.
  const onBackdropMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };
  const hasBody = children !== undefined && children !== null && children !== false;
  const hasDescription = description !== undefined && description !== null;
  return (
    <div className="ui-dialog" onMouseDown={onBackdropMouseDown}>
      <div
        ref={panelRef}
        className={classNames('ui-dialog__panel', className)}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={hasDescription ? descriptionId : undefined}
        tabIndex={-1}
      >
        {bare ? (
          <span id={titleId} className="sr-only">
            {title}
          </span>
        ) : (
          <div className="ui-dialog__header">
            <div className="ui-dialog__heading">
              <h2 className="ui-dialog__title" id={titleId}>
                {title}
                {titleAccessory}
              </h2>
              {hasDescription && (
                <div className="ui-dialog__description" id={descriptionId}>
                  {description}
                </div>
              )}
            </div>
            <button
              type="button"
              className="ui-dialog__close"
              aria-label={t('common.closeDialog')}
              onClick={onClose}
            >
              <CrossIcon size={16} />
            </button>
          </div>
        )}
        {bare ? children : hasBody && <div className="ui-dialog__body">{children}</div>}
        {!bare && actions !== undefined && (
          <div className={classNames('ui-dialog__actions', !hasBody && 'ui-dialog__actions--no-body')}>
            {actions}
          </div>
        )}
      </div>
    </div>
  );
}
