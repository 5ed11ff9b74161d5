// The rules of the team space page that need no screen: the tag filter's options and what each
// keeps, and whether an installation of a record lags behind its latest version.
import type { Locale } from '../../i18n/locales';
import type { CloudSkillRecord } from '../personal-skills/cloudSkillRecords';
import { skillTagName, skillTags } from '../../skills/skillTags';

export const allTagsValue = '__all__';
export const uncategorizedValue = '__uncategorized__';

export interface TagFilterLabels {
  all: string;
  uncategorized: string;
}

// "All", every primary tag that stands literally in some record (in vocabulary order), and
// "Uncategorized" when some record has no tags at all.
export function tagFilterOptions(records: readonly CloudSkillRecord[], labels: TagFilterLabels, locale: Locale) {
  const used = new Set(records.flatMap((record) => record.skill.tags ?? []));
  const options = [{ value: allTagsValue, label: labels.all }];
  for (const tag of skillTags) {
    if (tag.level === 1 && used.has(tag.slug)) options.push({ value: tag.slug, label: skillTagName(tag.slug, locale) });
  }
  if (records.some((record) => (record.skill.tags ?? []).length === 0)) {
    options.push({ value: uncategorizedValue, label: labels.uncategorized });
  }
  return options;
}

// Null is no filter.
export function filterByTag(records: readonly CloudSkillRecord[], filter: string | null): CloudSkillRecord[] {
  if (filter === null) return [...records];
  if (filter === uncategorizedValue) return records.filter((record) => (record.skill.tags ?? []).length === 0);
  return records.filter((record) => (record.skill.tags ?? []).includes(filter));
}

export function hasOutdatedInstallation(record: CloudSkillRecord): boolean {
  const latest = record.latestVersion;
  if (latest === null) return false;
  return record.installations.some((item) => item.status === 'installed' && item.installedVersionId !== latest.id);
}

export function canManageSpace(role: string | null | undefined): boolean {
  return role === 'owner' || role === 'admin';
}
