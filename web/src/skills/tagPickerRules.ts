// What the tag picker shows for a tag list and the list it sends for each press. The picker
// always sends the primary first and the secondaries in the order they were checked, so every
// list it sends is valid.
import { findSkillTag, maxSecondaryTags } from './skillTags';

export interface PickerSelection {
  primary: string | null;
  secondaries: string[];
}

// Unknown slugs are ignored; the first primary anywhere in the list is the chosen one.
export function pickerSelection(value: readonly string[]): PickerSelection {
  const primary = value.find((slug) => findSkillTag(slug)?.level === 1) ?? null;
  const secondaries = value.filter((slug) => findSkillTag(slug)?.level === 2);
  return { primary, secondaries };
}

// Pressing the chosen primary clears everything; another primary replaces the whole list.
export function pressPrimary(selection: PickerSelection, slug: string): string[] {
  return selection.primary === slug ? [] : [slug];
}

export function toggleSecondary(selection: PickerSelection, slug: string): string[] {
  const { primary, secondaries } = selection;
  if (primary === null) return secondaries;
  if (secondaries.includes(slug)) return [primary, ...secondaries.filter((s) => s !== slug)];
  if (secondaries.length >= maxSecondaryTags) return [primary, ...secondaries];
  return [primary, ...secondaries, slug];
}

export function secondaryDisabled(selection: PickerSelection, slug: string): boolean {
  return selection.secondaries.length >= maxSecondaryTags && !selection.secondaries.includes(slug);
}
