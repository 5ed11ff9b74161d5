// A labelled select field whose list box opens in a layer at the end of the page.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';

import { classNames } from './classNames';
import { CheckIcon, ChevronDownIcon } from './icons';
import { placeMenu } from './menuPosition';
import type { MenuPosition } from './menuPosition';
import { useDropdownSelect } from './useDropdownSelect';
import type { SelectOption } from './useDropdownSelect';

export type { SelectOption } from './useDropdownSelect';

export interface DropdownSelectProps<T> {
  label: string;
  value: T;
  options: readonly SelectOption<T>[];
  onChange: (value: T) => void;
  description?: string;
  error?: string;
  labelHidden?: boolean;
  disabled?: boolean;
  className?: string;
  menuClassName?: string;
  id?: string;
}

export function DropdownSelect<T>(props: DropdownSelectProps<T>) {
  const { label, value, options, onChange, description, error } = props;
  const { labelHidden = false, disabled = false, className, menuClassName } = props;
  const generated = useId();
  const triggerId = props.id ?? generated;
  const listId = `${triggerId}-list`;
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<MenuPosition | null>(null);
  const focusTrigger = useCallback(() => triggerRef.current?.focus(), []);
  const box = useDropdownSelect(options, value, disabled, onChange, focusTrigger);
  const { open, active, setActive, openMenu, closeMenu, choose, onKeyDown } = box;

  // Placed once, right after opening and before the menu shows; not moved while open.
  useLayoutEffect(() => {
    if (!open) {
      setPosition(null);
      return;
    }
    const trigger = triggerRef.current?.getBoundingClientRect();
    const menu = menuRef.current;
    if (trigger === undefined || menu === null) return;
    const size = { width: menu.offsetWidth, height: menu.offsetHeight };
    setPosition(placeMenu(trigger, size, { width: window.innerWidth, height: window.innerHeight }));
  }, [open]);

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: Event) => {
      const target = event.target as Node | null;
      if (target === null) return;
      if (fieldRef.current?.contains(target) || menuRef.current?.contains(target)) return;
      closeMenu();
    };
    document.addEventListener('mousedown', outside);
    document.addEventListener('focusin', outside);
    return () => {
      document.removeEventListener('mousedown', outside);
      document.removeEventListener('focusin', outside);
    };
  }, [open, closeMenu]);

  useEffect(() => {
    if (open && active >= 0) menuRef.current?.children[active]?.scrollIntoView?.({ block: 'nearest' });
  }, [open, active]);

  const selected = options.find((option) => option.value === value);
  const optionId = (index: number) => `${triggerId}-option-${index}`;
  return (
    <div ref={fieldRef} className={classNames('ui-field ui-dropdown-select', error && 'ui-field--error', className)}>
      <label className={labelHidden ? 'sr-only' : 'ui-field__label'} htmlFor={triggerId}>
        {label}
      </label>
      {description && <div className="ui-field__description">{description}</div>}
      <button
        ref={triggerRef}
        id={triggerId}
        type="button"
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={listId}
        aria-activedescendant={open && active >= 0 ? optionId(active) : undefined}
        aria-invalid={error ? true : undefined}
        disabled={disabled}
        className="ui-dropdown-select__trigger"
        onClick={() => (open ? closeMenu() : openMenu())}
        onKeyDown={onKeyDown}
      >
        <span className="ui-dropdown-select__value">{selected?.display ?? selected?.label ?? ''}</span>
        <ChevronDownIcon size={16} />
      </button>
      {error && <div className="ui-field__error">{error}</div>}
      {open &&
        createPortal(
          <div
            ref={menuRef}
            id={listId}
            role="listbox"
            aria-label={label}
            className={classNames(
              'ui-dropdown-select__menu',
              position?.flipUp && 'ui-dropdown-select__menu--flip-up',
              menuClassName,
            )}
            style={{
              position: 'fixed',
              top: position?.top ?? 0,
              left: position?.left ?? 0,
              visibility: position === null ? 'hidden' : 'visible',
            }}
            onKeyDown={onKeyDown}
          >
            {options.map((option, index) => {
              const isSelected = option.value === value;
              return (
                <button
                  key={index}
                  id={optionId(index)}
                  type="button"
                  role="option"
                  tabIndex={-1}
                  aria-selected={isSelected}
                  aria-disabled={option.disabled || undefined}
                  className={classNames(
                    'ui-dropdown-select__option',
                    isSelected && 'ui-dropdown-select__option--selected',
                    index === active && 'ui-dropdown-select__option--active',
                  )}
                  onMouseEnter={() => option.disabled !== true && setActive(index)}
                  onClick={() => choose(index)}
                >
                  <span className="ui-dropdown-select__option-text">
                    <span className="ui-dropdown-select__option-text-label">{option.label}</span>
                    {option.description && (
                      <span className="ui-dropdown-select__option-text-description">{option.description}</span>
                    )}
                  </span>
                  {isSelected && <CheckIcon size={16} />}
                </button>
              );
            })}
          </div>,
          document.body,
        )}
    </div>
  );
}
