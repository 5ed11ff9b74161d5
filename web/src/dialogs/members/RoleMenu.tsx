// A member row's role menu: a trigger showing the role, and a list of entries in a layer over the
// page, 4 px below the trigger and right-aligned with it (above it near the window's bottom,
// left-aligned near the window's left edge). A press outside or Escape closes it; choosing an
// entry closes it and then runs the entry.
import { useId, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';

import { classNames } from '../../kit/classNames';
import { CheckIcon, ChevronDownIcon } from '../../kit/icons';
import { onMenuKeys } from '../../kit/menuKeys';
import { usePopoverDismiss } from '../../kit/usePopoverDismiss';
import { placeActionsMenu } from '../../skills/SkillActionsMenu';

export interface RoleMenuItem {
  key: string;
  label: string;
  selected?: boolean;
  danger?: boolean;
  disabled?: boolean;
  separatorBefore?: boolean;
  action: () => void;
}

// Like a card's actions menu, but kept 8 px off the window's left edge.
type Placement = Parameters<typeof placeActionsMenu>;
export const placeRoleMenu = (trigger: Placement[0], menu: Placement[1], viewport: Placement[2]) =>
  placeActionsMenu(trigger, menu, viewport, 8);

export function RoleMenu({ label, triggerText, items }: { label: string; triggerText: string; items: readonly RoleMenuItem[] }) {
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLUListElement>(null);
  const ids = useId();
  usePopoverDismiss(open, [triggerRef, menuRef], () => setOpen(false), triggerRef);

  useLayoutEffect(() => {
    if (!open || triggerRef.current === null || menuRef.current === null) return;
    const menu = menuRef.current.getBoundingClientRect();
    setPosition(placeRoleMenu(triggerRef.current.getBoundingClientRect(), menu, { height: window.innerHeight }));
    menuRef.current.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
  }, [open]);

  return (
    <div className="team-manage-dialog__role">
      <button
        ref={triggerRef}
        type="button"
        className="team-manage-dialog__role-trigger"
        // Named by the label and the role it shows, so what the user reads is part of its name.
        aria-labelledby={`${ids}-label ${ids}-role`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => {
          setPosition(null);
          setOpen((value) => !value);
        }}
      >
        <span id={`${ids}-label`} className="sr-only">
          {label}
        </span>
        <span id={`${ids}-role`} className="team-manage-dialog__role-current">
          {triggerText}
        </span>
        <ChevronDownIcon size={14} />
      </button>
      {open &&
        createPortal(
          <ul
            ref={menuRef}
            // Drawn like a card's actions menu.
            className="skill-actions-menu team-manage-dialog__role-menu"
            role="menu"
            aria-label={label}
            onKeyDown={(event) => onMenuKeys(event, () => setOpen(false))}
            style={{ position: 'fixed', top: position?.top ?? 0, left: position?.left ?? 0, visibility: position ? 'visible' : 'hidden' }}
          >
            {items.map((item) => (
              <li key={item.key} role="none" className={classNames(item.separatorBefore && 'skill-actions-menu__separated team-manage-dialog__role-item--separated')}>
                <button
                  type="button"
                  role={item.selected === undefined ? 'menuitem' : 'menuitemradio'}
                  aria-checked={item.selected}
                  className={classNames(
                    'skill-actions-menu__item team-manage-dialog__role-item',
                    item.danger && 'skill-actions-menu__item--danger team-manage-dialog__role-item--danger',
                  )}
                  disabled={item.disabled}
                  onClick={() => {
                    setOpen(false);
                    triggerRef.current?.focus();
                    item.action();
                  }}
                >
                  <span>{item.label}</span>
                  {item.selected === true && <CheckIcon size={14} />}
                </button>
              </li>
            ))}
          </ul>,
          document.body,
        )}
    </div>
  );
}
