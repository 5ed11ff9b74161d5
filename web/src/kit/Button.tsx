// The kit's button: variant, size and a busy state that keeps the label in place.
import type { ButtonHTMLAttributes, ReactNode } from 'react';

import { classNames } from './classNames';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';
export type ButtonSize = 'small' | 'medium' | 'large';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  busy?: boolean;
  icon?: ReactNode;
}

export function Button({
  variant = 'secondary',
  size = 'medium',
  busy = false,
  icon,
  type = 'button',
  className,
  disabled,
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      className={classNames('ui-button', `ui-button--${variant}`, `ui-button--${size}`, className)}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
    >
      {busy ? (
        <span className="ui-button__progress" aria-hidden="true" />
      ) : (
        icon !== undefined && icon !== null && <span className="ui-button__icon">{icon}</span>
      )}
      <span className="ui-button__label">{children}</span>
    </button>
  );
}
