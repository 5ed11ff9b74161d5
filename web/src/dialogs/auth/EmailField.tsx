// The e-mail input of the sign-in form with its list of completions (a combobox).
import { useId } from 'react';

import { classNames } from '../../kit/classNames';
import { useEmailCompletionList } from './useEmailCompletionList';

export interface EmailFieldProps {
  label: string;
  placeholder: string;
  value: string;
  error: string | null;
  onChange: (value: string) => void;
}

export function EmailField({ label, placeholder, value, error, onChange }: EmailFieldProps) {
  const id = useId();
  const listId = `${id}-completions`;
  const errorId = `${id}-error`;
  const list = useEmailCompletionList(value, onChange);
  const typedLength = value.trim().length;
  return (
    <div className={classNames('ui-field', 'auth-form__email', error !== null && 'ui-field--error')}>
      <label className="sr-only" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        className="ui-input"
        type="email"
        autoComplete="email"
        placeholder={placeholder}
        value={value}
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={list.visible}
        aria-controls={listId}
        aria-activedescendant={list.visible ? `${listId}-${list.active}` : undefined}
        aria-invalid={error !== null ? true : undefined}
        aria-describedby={error !== null ? errorId : undefined}
        onChange={(event) => list.type(event.target.value)}
        onKeyDown={list.onKeyDown}
        onFocus={list.onFocus}
        onBlur={list.onBlur}
      />
      <ul className="auth-form__completions" id={listId} role="listbox" aria-label={label} hidden={!list.visible}>
        {list.completions.map((completion, index) => (
          <li
            key={completion}
            id={`${listId}-${index}`}
            role="option"
            aria-selected={index === list.active}
            className={classNames('auth-form__completion', index === list.active && 'auth-form__completion--active')}
            onMouseEnter={() => list.setActiveIndex(index)}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => list.pick(index)}
          >
            <span className="auth-form__completion-typed">{completion.slice(0, typedLength)}</span>
            <span className="auth-form__completion-rest">{completion.slice(typedLength)}</span>
          </li>
        ))}
      </ul>
      {error !== null && (
        <div className="ui-field__error" id={errorId}>
          {error}
        </div>
      )}
    </div>
  );
}
