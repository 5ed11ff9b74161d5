// What an upload changes in the listing of an existing cloud skill.
import type { CloudSkill, CloudSkillChange } from './records';

export interface UploadListing {
  name: string;
  description: string | null | undefined;
  tags?: readonly string[];
  icon: string | null;
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

// A missing description counts as empty; tags only when the upload has a list; the icon only
// when the upload resolved one.
export function listingChanges(skill: CloudSkill, upload: UploadListing): CloudSkillChange {
  const change: CloudSkillChange = {};
  if (upload.name !== skill.name) change.name = upload.name;
  const description = upload.description ?? '';
  if (description !== (skill.description ?? '')) change.description = description;
  if (upload.tags !== undefined && !sameList(upload.tags, skill.tags ?? [])) change.tags = [...upload.tags];
  if (upload.icon !== null && upload.icon !== skill.icon) change.icon = upload.icon;
  return change;
}
