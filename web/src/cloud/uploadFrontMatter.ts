// The two front-matter keys an upload reads from the skill's SKILL.md: `icon` and `slug`.
import { readSkillFile } from '../host/skillFileCommands';
import { readFrontMatterEntries } from '../skills/frontMatterEntries';
import type { SkillManifest } from '../host/records/manifestRecords';

export interface UploadFrontMatter {
  icon?: string;
  slug?: string;
}

function unquote(value: string): string {
  let text = value.trim();
  if (text.startsWith('"') || text.startsWith("'")) text = text.slice(1);
  if (text.endsWith('"') || text.endsWith("'")) text = text.slice(0, -1);
  return text.trim();
}

export function parseUploadFrontMatter(text: string): UploadFrontMatter {
  const found: UploadFrontMatter = {};
  for (const entry of readFrontMatterEntries(text)) {
    const key = entry.key.toLowerCase();
    if (key !== 'icon' && key !== 'slug') continue;
    // An empty value is as good as no line at all.
    const value = entry.block ? entry.value : unquote(entry.value);
    if (value.trim() !== '') found[key] = value;
  }
  return found;
}

// The first manifest entry that is SKILL.md at the root or below a separator, in any case.
function skillFileOf(manifest: SkillManifest): string | undefined {
  return manifest.files.find((file) => {
    const lower = file.path.toLowerCase();
    return lower === 'skill.md' || lower.endsWith('/skill.md') || lower.endsWith('\\skill.md');
  })?.path;
}

// A missing SKILL.md or a failed read gives neither key.
export async function readUploadFrontMatter(skillPath: string, manifest: SkillManifest): Promise<UploadFrontMatter> {
  const path = skillFileOf(manifest);
  if (path === undefined) return {};
  try {
    return parseUploadFrontMatter(new TextDecoder().decode(await readSkillFile(skillPath, path)));
  } catch {
    return {};
  }
}
