// A lasting notice inside a screen; errors are announced at once, the others politely.
import type { ReactNode } from 'react';

export type AlertVariant = 'info' | 'success' | 'warning' | 'error';

export interface AlertProps {
  variant?: AlertVariant;
  title?: string;
  children?: ReactNode;
  actions?: ReactNode;
}

export function Alert({ variant = 'info', title, children, actions }: AlertProps) {
  return (
    <div className={`ui-alert ui-alert--${variant}`} role={variant === 'error' ? 'alert' : 'status'}>
      <div className="ui-alert__content">
        {title !== undefined && <strong className="ui-alert__title">{title}</strong>}
        <div className="ui-alert__description">{children}</div>
      </div>
      {actions !== undefined && <div className="ui-alert__actions">{actions}</div>}
    </div>
  );
}
