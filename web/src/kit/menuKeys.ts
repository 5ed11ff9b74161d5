// Keys of an open menu of buttons: the arrows move through the enabled entries (wrapping), Home
// and End go to the first and last, Tab leaves the menu (the caller closes it).
import type { KeyboardEvent } from 'react';

export function onMenuKeys(event: KeyboardEvent<HTMLElement>, onTab: () => void): void {
  const entries = Array.from(event.currentTarget.querySelectorAll<HTMLButtonElement>('button:not(:disabled)'));
  if (entries.length === 0) return;
  const current = entries.indexOf(document.activeElement as HTMLButtonElement);
  const focus = (index: number) => entries[(index + entries.length) % entries.length]?.focus();
  if (event.key === 'ArrowDown') focus(current + 1);
  else if (event.key === 'ArrowUp') focus(current < 0 ? -1 : current - 1);
  else if (event.key === 'Home') focus(0);
  else if (event.key === 'End') focus(-1);
  else if (event.key === 'Tab') onTab();
  else return;
  if (event.key !== 'Tab') event.preventDefault();
}
