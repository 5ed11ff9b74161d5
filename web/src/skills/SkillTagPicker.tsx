// The two-level tag picker: a trigger that names the chosen tags and a panel with one pill per
// primary category and, under the chosen one, a check box per secondary tag.
import { useId, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';

import { useI18n } from '../i18n/useI18n';
import { classNames } from '../kit/classNames';
import { ChevronDownIcon } from '../kit/icons';
import { usePopoverDismiss } from '../kit/usePopoverDismiss';
import { usePopoverPosition } from '../kit/usePopoverPosition';
import { SkillTagPanel } from './SkillTagPanel';
import { skillTagName } from './skillTags';

export interface SkillTagPickerProps {
  value: readonly string[];
  onChange: (tags: string[]) => void;
  id?: string;
  placeholder: string;
  level1Title: string;
  level2Title: string;
}

const windowMargin = 16;

export function SkillTagPicker(props: SkillTagPickerProps) {
  const { value, onChange, id, placeholder } = props;
  const { locale } = useI18n();
  const [open, setOpen] = useState(false);
  const [width, setWidth] = useState<number | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const panelId = useId();
  const valueKey = value.join(',');
  const position = usePopoverPosition(triggerRef, panelRef, open, `${valueKey}:${width}`, 'up');
  usePopoverDismiss(open, [triggerRef, panelRef], () => setOpen(false), triggerRef);

  // The panel is as wide as the trigger: measured on opening, on resize and on every change.
  useLayoutEffect(() => {
    if (!open) return undefined;
    const measure = () => setWidth(triggerRef.current?.offsetWidth ?? null);
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [open, valueKey]);

  // Keyboard users reach the panel, which lives outside any dialog's panel, from its first pill
  // (or the chosen one); Escape brings them back to the trigger.
  const placed = position !== null;
  useLayoutEffect(() => {
    if (!open || !placed) return;
    const panel = panelRef.current;
    const pill = panel?.querySelector<HTMLElement>('[aria-pressed="true"]') ?? panel?.querySelector('button');
    pill?.focus({ preventScroll: true });
  }, [open, placed]);

  const empty = value.length === 0;
  const text = empty ? placeholder : value.map((slug) => skillTagName(slug, locale)).join(' · ');
  return (
    <>
      <button
        ref={triggerRef}
        id={id}
        type="button"
        className={classNames('ui-input skill-tag-picker__trigger', empty && 'skill-tag-picker__trigger--empty')}
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        onClick={() => setOpen((current) => !current)}
      >
        <span className="skill-tag-picker__value">{text}</span>
        <ChevronDownIcon
          className={classNames('skill-tag-picker__chevron', open && 'skill-tag-picker__chevron--open')}
        />
      </button>
      {open &&
        createPortal(
          <div
            ref={panelRef}
            id={panelId}
            className="skill-tag-picker__panel"
            style={{
              width: width ?? undefined,
              maxHeight: `calc(100vh - ${windowMargin}px)`,
              ...(position ?? { top: 0, left: 0, visibility: 'hidden' }),
            }}
          >
            <SkillTagPanel
              value={value}
              onChange={onChange}
              level1Title={props.level1Title}
              level2Title={props.level2Title}
            />
          </div>,
          document.body,
        )}
    </>
  );
}
