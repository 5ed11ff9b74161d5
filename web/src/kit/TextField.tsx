// A labelled text input with help and error texts.
import { useId } from 'react';
import type { InputHTMLAttributes } from 'react';

import { classNames } from './classNames';

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  label: string;
  description?: string;
  error?: string;
  labelHidden?: boolean;
}

export function TextField({
  label,
  description,
  error,
  labelHidden = false,
  className,
  id,
  ...rest
}: TextFieldProps) {
  const generated = useId();
  const inputId = id ?? generated;
  const descriptionId = `${inputId}-description`;
  const errorId = `${inputId}-error`;
  const describedBy = [description ? descriptionId : '', error ? errorId : '']
    .filter(Boolean)
    .join(' ');
  return (
    <div className={classNames('ui-field', error && 'ui-field--error', className)}>
      <label className={labelHidden ? 'sr-only' : 'ui-field__label'} htmlFor={inputId}>
        {label}
      </label>
      {description && (
        <div className="ui-field__description" id={descriptionId}>
          {description}
        </div>
      )}
      <input
        {...rest}
        id={inputId}
        className="ui-input"
        aria-invalid={error ? true : undefined}
        aria-describedby={describedBy || undefined}
      />
      {error && (
        <div className="ui-field__error" id={errorId}>
          {error}
        </div>
      )}
    </div>
  );
}
