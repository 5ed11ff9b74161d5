// The rules of the personal space page that need no screen: the card record of a catalogue
// entry, the version label, what the page body shows, and the text of a load failure.
import { sanitizeError, type Translate } from '../../app/sanitizeError';
import type { CatalogEntry, CloudInstallation, CloudSkill, CloudSkillVersion } from '../../cloud/records';

export interface CloudSkillRecord {
  skill: CloudSkill;
  latestVersion: CloudSkillVersion | null;
  installations: CloudInstallation[];
}

export const personalLoadFailed = 'Unable to load personal Skills';

export function toCloudSkillRecord(entry: CatalogEntry): CloudSkillRecord {
  return { skill: entry.skill, latestVersion: entry.latestVersion ?? null, installations: entry.installations ?? [] };
}

// "v" before the number unless it already starts with one; nothing without a version.
export function versionLabel(version: Pick<CloudSkillVersion, 'versionNo'> | null): string | null {
  const number = version?.versionNo?.trim() ?? '';
  if (number === '') return null;
  return /^[vV]/.test(number) ? number : `v${number}`;
}

export type PageBody = 'sign-in' | 'skeleton' | 'list' | 'empty' | 'failed';

// Without records, "empty" only once a load succeeded: after a failure the page shows the
// failure (with its retry) alone, never "nothing here" beside it.
export function pageBody(signedIn: boolean, loading: boolean, recordCount: number, failed = false): PageBody {
  if (!signedIn) return 'sign-in';
  if (recordCount > 0) return 'list';
  if (loading) return 'skeleton';
  return failed ? 'failed' : 'empty';
}

// The message of a failed load, else the page's own text.
export function loadErrorMessage(failure: unknown): string {
  const message = failure instanceof Error ? failure.message.trim() : '';
  return message !== '' ? message : personalLoadFailed;
}

// What the notice shows: network and time-out failures in the user's language, secrets and local
// paths never.
export function loadErrorText(message: string, t: Translate): string {
  return sanitizeError(new Error(message), personalLoadFailed, t);
}
