// A labelled group of mutually exclusive pressed/unpressed buttons; the look comes from
// `block` (the style block whose `__item` and `__item--active` classes style the buttons).

export interface ToggleOption<T extends string> {
  value: T;
  label: string;
}

interface ToggleGroupProps<T extends string> {
  block: string;
  label: string;
  value: T;
  options: readonly ToggleOption<T>[];
  onChange: (value: T) => void;
  className?: string;
  disabled?: boolean;
}

export function ToggleGroup<T extends string>({
  block,
  label,
  value,
  options,
  onChange,
  className,
  disabled = false,
}: ToggleGroupProps<T>) {
  return (
    <div role="group" aria-label={label} className={[block, className].filter(Boolean).join(' ')}>
      {options.map((option) => {
        const active = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={active}
            disabled={disabled}
            className={active ? `${block}__item ${block}__item--active` : `${block}__item`}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
