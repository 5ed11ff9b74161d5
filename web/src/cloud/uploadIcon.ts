// The icon an upload sends: the request's own reference (a staged icon becomes cloud content),
// else the front matter's, where a picture file of the skill is normalised and uploaded.
import { readSkillFile } from '../host/skillFileCommands';
import { parseIconReference } from '../skills/iconReference';
import { processSkillIconImage } from '../skills/processImage';
import { promoteStagedIcon } from '../skills/stagedIcons';
import { uploadBlobRef } from './blobHelpers';

const pictureTypes: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp' };

// Any failure on the way gives no icon.
async function iconFromSkillFile(skillPath: string, relativePath: string): Promise<string | null> {
  const extension = relativePath.includes('.') ? (relativePath.split('.').pop() as string).toLowerCase() : '';
  const type = pictureTypes[extension];
  if (type === undefined) return null;
  try {
    const bytes = await readSkillFile(skillPath, relativePath);
    const processed = await processSkillIconImage(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
    return await uploadBlobRef(processed.bytes);
  } catch {
    return null;
  }
}

export async function resolveUploadIcon(
  iconBlobRef: string | null | undefined,
  frontMatterIcon: string | undefined,
  skillPath: string,
): Promise<string | null> {
  if (iconBlobRef !== null && iconBlobRef !== undefined && iconBlobRef !== '') return promoteStagedIcon(iconBlobRef);
  if (frontMatterIcon === undefined) return null;
  if (parseIconReference(frontMatterIcon)?.kind === 'blob') return frontMatterIcon;
  return iconFromSkillFile(skillPath, frontMatterIcon);
}
