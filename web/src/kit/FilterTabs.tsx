// A row of toggle buttons that filters a list; hidden when there is nothing to choose.

export interface TabOption<T extends string> {
  value: T;
  label: string;
}

export interface FilterTabsProps<T extends string> {
  label: string;
  value: T;
  options: readonly TabOption<T>[];
  onChange: (value: T) => void;
  className?: string;
}

export function FilterTabs<T extends string>({
  label,
  value,
  options,
  onChange,
  className,
}: FilterTabsProps<T>) {
  if (options.length <= 1) return null;
  return (
    <div role="group" aria-label={label} className={['ui-filter-tabs', className].filter(Boolean).join(' ')}>
      {options.map((option) => {
        const active = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={active}
            className={active ? 'ui-filter-tabs__item ui-filter-tabs__item--active' : 'ui-filter-tabs__item'}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
