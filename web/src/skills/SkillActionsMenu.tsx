// A card's "more actions" menu: a trigger and a list of entries in a layer on the page body,
// placed beside the trigger when it opens, moved through with the arrow keys, Home and End, closed
// by a press outside, Escape or Tab.
import { useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';

import { classNames } from '../kit/classNames';
import { onMenuKeys } from '../kit/menuKeys';
import { usePopoverDismiss } from '../kit/usePopoverDismiss';

export interface ActionsMenuItem {
  key: string;
  label: string;
  danger?: boolean;
  disabled?: boolean;
  separator?: boolean;
  onSelect: () => void;
}

const gap = 4;
const bottomMargin = 8;

// Below the trigger, or above when the menu would come closer than 8 px to the window's bottom;
// right-aligned with the trigger, or left-aligned when that would bring it closer than
// `leftMargin` to the window's left edge.
export function placeActionsMenu(
  trigger: { top: number; bottom: number; left: number; right: number },
  menu: { width: number; height: number },
  viewport: { height: number },
  leftMargin = 0,
): { top: number; left: number } {
  const below = trigger.bottom + gap;
  const top = below + menu.height > viewport.height - bottomMargin ? trigger.top - gap - menu.height : below;
  const rightAligned = trigger.right - menu.width;
  return { top, left: rightAligned < leftMargin ? trigger.left : rightAligned };
}

const MoreIcon = () => (
  <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
    <circle cx="3.5" cy="8" r="1.3" fill="currentColor" />
    <circle cx="8" cy="8" r="1.3" fill="currentColor" />
    <circle cx="12.5" cy="8" r="1.3" fill="currentColor" />
  </svg>
);

export function SkillActionsMenu({ label, items }: { label: string; items: readonly ActionsMenuItem[] }) {
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLUListElement>(null);
  usePopoverDismiss(open, [triggerRef, menuRef], () => setOpen(false), triggerRef);

  useLayoutEffect(() => {
    if (!open || triggerRef.current === null || menuRef.current === null) return;
    const box = triggerRef.current.getBoundingClientRect();
    const menu = menuRef.current.getBoundingClientRect();
    setPosition(placeActionsMenu(box, menu, { height: window.innerHeight }));
    menuRef.current.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
  }, [open]);

  const toggle = () => {
    setPosition(null);
    setOpen((value) => !value);
  };
  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        className="skill-actions-menu__trigger ui-icon-button ui-icon-button--ghost"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
      >
        <MoreIcon />
      </button>
      {open &&
        createPortal(
          <ul
            ref={menuRef}
            className="skill-actions-menu"
            role="menu"
            aria-label={label}
            onKeyDown={(event) => onMenuKeys(event, () => setOpen(false))}
            style={{ position: 'fixed', top: position?.top ?? 0, left: position?.left ?? 0, visibility: position ? 'visible' : 'hidden' }}
          >
            {items.map((item) => (
              <li key={item.key} role="none" className={classNames(item.separator && 'skill-actions-menu__separated')}>
                <button
                  type="button"
                  role="menuitem"
                  className={classNames('skill-actions-menu__item', item.danger && 'skill-actions-menu__item--danger')}
                  disabled={item.disabled}
                  onClick={() => {
                    setOpen(false);
                    triggerRef.current?.focus();
                    item.onSelect();
                  }}
                >
                  {item.label}
                </button>
              </li>
            ))}
          </ul>,
          document.body,
        )}
    </>
  );
}
