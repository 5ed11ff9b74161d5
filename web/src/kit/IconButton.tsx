// A square icon button whose label is both its accessible name and its tooltip.
import type { ButtonHTMLAttributes, ReactNode } from 'react';

import { classNames } from './classNames';
import { Tooltip } from './Tooltip';

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  label: string;
  icon?: ReactNode;
  variant?: 'ghost' | 'secondary' | 'danger';
}

export function IconButton({
  label,
  icon,
  variant = 'ghost',
  className,
  type = 'button',
  ...rest
}: IconButtonProps) {
  return (
    <Tooltip content={label}>
      <button
        {...rest}
        type={type}
        aria-label={label}
        className={classNames('ui-icon-button', `ui-icon-button--${variant}`, className)}
      >
        {icon}
      </button>
    </Tooltip>
  );
}
