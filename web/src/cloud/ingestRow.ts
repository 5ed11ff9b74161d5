// The row model of the skill ingest and metadata dialog: one skill's display values as the user
// edits them, their versions, and the display overrides a row yields.
import type { IngestOverrides } from '../host/records/libraryRecords';

export interface IngestRowValues {
  displayName: string;
  displayDescription: string;
  icon: string | null;
  iconBlobRef: string | null;
  tags: string[];
  version: string;
}

export interface IngestRow {
  key: string;
  projectionName: string;
  projectionDescription: string | null;
  projectionVersion: string | null;
  projectionTags: string[];
  authorIcon: string | null;
  iconTouched: boolean;
  values: IngestRowValues;
}

const kVersion = /^\d+\.\d+\.\d+$/;

// One leading "v" or "V" is dropped after trimming.
function versionCore(text: string): string {
  const trimmed = text.trim();
  return /^[vV]/.test(trimmed) ? trimmed.slice(1) : trimmed;
}

export function isValidVersion(text: string | null | undefined): boolean {
  return kVersion.test(versionCore(text ?? ''));
}

// "1.0.0" for an empty or invalid text, else the text without its "v".
export function defaultVersion(text: string | null | undefined): string {
  return isValidVersion(text) ? versionCore(text as string) : '1.0.0';
}

export interface ScannedSkillForRow {
  id: string;
  name: string;
  description: string | null;
  version: string | null;
  icon?: string | null;
}

// A skill found on this computer and not yet in the library.
export function ingestRowFromScannedSkill(skill: ScannedSkillForRow): IngestRow {
  return {
    key: skill.id,
    projectionName: skill.name,
    projectionDescription: skill.description,
    projectionVersion: skill.version,
    projectionTags: [],
    authorIcon: skill.icon ?? null,
    iconTouched: false,
    values: {
      displayName: skill.name,
      displayDescription: skill.description ?? '',
      icon: null,
      iconBlobRef: null,
      tags: [],
      version: defaultVersion(skill.version),
    },
  };
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

// Only the keys that apply, or null when none does. With `prefilledAreDisplayValues` the form
// started from display values: the version is always sent and tags only when they changed. A
// description is never cleared here.
export function displayOverrides(row: IngestRow, prefilledAreDisplayValues = false): IngestOverrides | null {
  const { values } = row;
  const overrides: IngestOverrides = {};
  const name = values.displayName.trim();
  if (name !== '' && name !== row.projectionName) overrides.displayName = name;
  const description = values.displayDescription.trim();
  if (description !== '' && description !== (row.projectionDescription ?? '')) overrides.displayDescription = description;
  const version = defaultVersion(values.version);
  if (prefilledAreDisplayValues || version !== defaultVersion(row.projectionVersion)) overrides.displayVersion = version;
  if (row.iconTouched && values.icon !== null && values.icon !== '') {
    overrides.icon = values.icon;
    if (values.iconBlobRef !== null) overrides.iconBlobRef = values.iconBlobRef;
  }
  const tagsChanged = prefilledAreDisplayValues ? !sameList(values.tags, row.projectionTags) : values.tags.length > 0;
  if (tagsChanged) overrides.tags = [...values.tags];
  return Object.keys(overrides).length > 0 ? overrides : null;
}
