// A compact group of mutually exclusive toggle buttons.
import type { TabOption } from './FilterTabs';
import { ToggleGroup } from './ToggleGroup';

export interface SegmentedControlProps<T extends string> {
  label: string;
  value: T;
  options: readonly TabOption<T>[];
  onChange: (value: T) => void;
}

export function SegmentedControl<T extends string>(props: SegmentedControlProps<T>) {
  return <ToggleGroup block="ui-segmented" {...props} />;
}
