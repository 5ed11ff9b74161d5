// The "More actions" menu of a cloud skill card: a button opening a list of menu items, moved
// through with the arrow keys; Escape or a press outside closes it and focus returns to the button.
import { useId, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';

import { Tooltip } from '../../kit/Tooltip';
import { classNames } from '../../kit/classNames';
import { usePopoverDismiss } from '../../kit/usePopoverDismiss';

export interface CloudSkillMenuItem {
  key: string;
  label: string;
  danger?: boolean;
  separatorBefore?: boolean;
  onSelect: () => void;
}

export function CloudSkillMenu({ label, items }: { label: string; items: CloudSkillMenuItem[] }) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLUListElement>(null);
  const id = useId();
  usePopoverDismiss(open, [button, menu], () => setOpen(false), button);

  const focusItem = (index: number) => {
    const entries = Array.from(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? []);
    entries[(index + entries.length) % entries.length]?.focus();
  };
  const onMenuKey = (event: KeyboardEvent<HTMLUListElement>) => {
    const entries = Array.from(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? []);
    const current = entries.indexOf(document.activeElement as HTMLElement);
    if (event.key === 'ArrowDown') focusItem(current + 1);
    else if (event.key === 'ArrowUp') focusItem(current - 1);
    else if (event.key === 'Home') focusItem(0);
    else if (event.key === 'End') focusItem(entries.length - 1);
    else if (event.key === 'Tab') setOpen(false);
    else return;
    event.preventDefault();
  };

  return (
    <div className="cloud-skill-menu">
      <Tooltip content={label}>
        <button
          ref={button}
          type="button"
          className="ui-icon-button ui-icon-button--ghost"
          aria-label={label}
          aria-haspopup="menu"
          aria-expanded={open}
          aria-controls={open ? id : undefined}
          onClick={() => {
            setOpen((was) => !was);
            requestAnimationFrame(() => focusItem(0));
          }}
        >
          <span className="iconfont icon-more-horizontal-bold" aria-hidden="true" />
        </button>
      </Tooltip>
      {open && (
        <ul ref={menu} id={id} className="cloud-skill-menu__list" role="menu" aria-label={label} onKeyDown={onMenuKey}>
          {items.map((item) => (
            <li key={item.key} role="none" className={classNames(item.separatorBefore && 'cloud-skill-menu__separated')}>
              <button
                type="button"
                role="menuitem"
                tabIndex={-1}
                className={classNames('cloud-skill-menu__item', item.danger && 'cloud-skill-menu__item--danger')}
                onClick={() => {
                  setOpen(false);
                  button.current?.focus();
                  item.onSelect();
                }}
              >
                {item.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
