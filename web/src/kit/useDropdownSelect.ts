// Open state, active option and keys of a DropdownSelect.
import { useCallback, useState } from 'react';
import type { KeyboardEvent } from 'react';

import { nextEnabledOption } from './nextEnabledOption';

export interface SelectOption<T> {
  value: T;
  label: string;
  display?: string;
  description?: string;
  disabled?: boolean;
}

export interface DropdownBehaviour {
  open: boolean;
  active: number;
  setActive: (index: number) => void;
  openMenu: () => void;
  closeMenu: () => void;
  choose: (index: number) => void;
  onKeyDown: (event: KeyboardEvent) => void;
}

export function useDropdownSelect<T>(
  options: readonly SelectOption<T>[],
  value: T,
  disabled: boolean,
  onChange: (value: T) => void,
  focusTrigger: () => void,
): DropdownBehaviour {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);

  const openMenu = useCallback(() => {
    if (disabled) return;
    const selected = options.findIndex((option) => option.value === value);
    setActive(selected >= 0 ? selected : nextEnabledOption(options, 0, 1));
    setOpen(true);
  }, [disabled, options, value]);

  const closeMenu = useCallback(() => setOpen(false), []);

  const choose = useCallback(
    (index: number) => {
      const option = options[index];
      if (option === undefined || option.disabled === true) return;
      onChange(option.value);
      setOpen(false);
      focusTrigger();
    },
    [options, onChange, focusTrigger],
  );

  const onKeyDown = (event: KeyboardEvent) => {
    if (disabled) return;
    const key = event.key;
    if (!open) {
      if (['ArrowDown', 'ArrowUp', 'Enter', ' '].includes(key)) {
        event.preventDefault();
        openMenu();
      }
      return;
    }
    const last = options.length - 1;
    const moves: Record<string, () => number> = {
      ArrowDown: () => nextEnabledOption(options, active + 1, 1),
      ArrowUp: () => nextEnabledOption(options, active < 0 ? last : active - 1, -1),
      Home: () => nextEnabledOption(options, 0, 1),
      End: () => nextEnabledOption(options, last, -1),
    };
    if (key === 'Escape') {
      event.preventDefault();
      setOpen(false);
      focusTrigger();
    } else if (key === 'Enter' || key === ' ') {
      event.preventDefault();
      choose(active);
    } else if (moves[key] !== undefined) {
      event.preventDefault();
      setActive(moves[key]());
    }
  };

  return { open, active, setActive, openMenu, closeMenu, choose, onKeyDown };
}
