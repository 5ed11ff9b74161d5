// The ingest dialog's rows beyond the shared row model: a row from a library skill's display
// values, the checks that keep the confirm button disabled, and "apply to all".
import { defaultVersion, isValidVersion } from '../../cloud/ingestRow';
import type { IngestRow } from '../../cloud/ingestRow';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { validateTagSelection } from '../../skills/skillTags';

export const nameLimit = 120;
export const descriptionLimit = 2000;

export type IngestLibraryValues = Pick<
  LibrarySkillListItem,
  'id' | 'title' | 'description' | 'version' | 'icon' | 'iconBlobRef' | 'iconSource' | 'tags'
>;

export function ingestRowFromLibrarySkill(skill: IngestLibraryValues): IngestRow {
  const custom = skill.iconSource === 'custom';
  return {
    key: skill.id,
    projectionName: skill.title,
    projectionDescription: skill.description,
    projectionVersion: skill.version,
    projectionTags: [...skill.tags],
    authorIcon: skill.iconSource === 'author' ? skill.icon : null,
    iconTouched: custom,
    values: {
      displayName: skill.title,
      displayDescription: skill.description ?? '',
      icon: custom ? skill.icon : null,
      iconBlobRef: custom ? skill.iconBlobRef : null,
      tags: [...skill.tags],
      version: defaultVersion(skill.version),
    },
  };
}

export interface RowErrors {
  name: TextKey | null;
  description: TextKey | null;
  version: TextKey | null;
  tags: TextKey | null;
}

// Lengths are counted in UTF-16 code units, as the fields' own limits count them.
export function rowErrors(row: IngestRow): RowErrors {
  const name = row.values.displayName.trim();
  return {
    name: name === '' ? 'deviceSkills.ingestNameRequired' : name.length > nameLimit ? 'deviceSkills.ingestNameTooLong' : null,
    description: row.values.displayDescription.length > descriptionLimit ? 'deviceSkills.ingestDescriptionTooLong' : null,
    version: isValidVersion(row.values.version) ? null : 'deviceSkills.versionFormatError',
    tags: validateTagSelection(row.values.tags) === null ? null : 'deviceSkills.ingestTagsInvalid',
  };
}

export function hasRowErrors(row: IngestRow): boolean {
  return Object.values(rowErrors(row)).some((error) => error !== null);
}

// Every row takes the first row's description, icon, tags and version and keeps its own name.
export function applyToAll(rows: readonly IngestRow[]): IngestRow[] {
  const [first, ...rest] = rows;
  if (first === undefined) return [];
  const { displayDescription, icon, iconBlobRef, tags, version } = first.values;
  return [
    first,
    ...rest.map((row) => ({
      ...row,
      iconTouched: row.iconTouched || first.iconTouched,
      values: { ...row.values, displayDescription, icon, iconBlobRef, tags: [...tags], version },
    })),
  ];
}
