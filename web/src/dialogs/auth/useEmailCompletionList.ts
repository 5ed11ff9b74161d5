// The completion list of the e-mail field: which completions show, which one is active, and the
// keys and pointer actions that move through and pick them.
import { useState } from 'react';
import type { KeyboardEvent } from 'react';

import { emailCompletions } from '../../cloud/signInTarget';

export function useEmailCompletionList(value: string, onChange: (value: string) => void) {
  const [open, setOpen] = useState(false);
  const [focused, setFocused] = useState(false);
  const [activeIndex, setActiveIndex] = useState(0);
  const completions = emailCompletions(value);
  // A list that shrank below the active position starts again at its first completion.
  const active = activeIndex < completions.length ? activeIndex : 0;
  const visible = open && focused && completions.length > 0;

  const pick = (index: number) => {
    const completion = completions[index];
    if (completion === undefined) return;
    onChange(completion);
    setOpen(false);
  };

  const type = (next: string) => {
    onChange(next);
    setActiveIndex(0);
    setOpen(emailCompletions(next).length > 0);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && completions.length > 0) {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setOpen(true);
      setActiveIndex((active + step + completions.length) % completions.length);
    } else if (event.key === 'Escape' && visible) {
      // Only the list closes, not the dialog around it.
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
    } else if (event.key === 'Enter' && visible) {
      event.preventDefault();
      pick(active);
    } else if (event.key === 'Tab' && visible) {
      pick(active);
    }
  };

  return {
    completions,
    active,
    visible,
    type,
    pick,
    onKeyDown,
    setActiveIndex,
    onFocus: () => {
      setFocused(true);
      setOpen(completions.length > 0);
    },
    onBlur: () => {
      setFocused(false);
      setOpen(false);
    },
  };
}
