// A row of toggle buttons that filters a list; hidden when there is nothing to choose.
import { ToggleGroup, type ToggleOption } from './ToggleGroup';

export type TabOption<T extends string> = ToggleOption<T>;

export interface FilterTabsProps<T extends string> {
  label: string;
  value: T;
  options: readonly TabOption<T>[];
  onChange: (value: T) => void;
  className?: string;
}

export function FilterTabs<T extends string>(props: FilterTabsProps<T>) {
  if (props.options.length <= 1) return null;
  return <ToggleGroup block="ui-filter-tabs" {...props} />;
}
