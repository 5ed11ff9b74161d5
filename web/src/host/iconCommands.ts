// Skill icons: templates, staged pictures and the icon of a library record.
import { bytesToNumbers, numbersToBytes } from './bytes';
import { hasDesktopHost, invokeCommand } from './ipc';
import type { SkillIconTemplate } from './records/manifestRecords';

export function listSkillIconTemplates(): Promise<SkillIconTemplate[]> {
  if (!hasDesktopHost()) return Promise.resolve([]);
  return invokeCommand('list_skill_icon_templates');
}

export async function getSkillIconTemplateBytes(key: string): Promise<Uint8Array> {
  return numbersToBytes(await invokeCommand<number[]>('get_skill_icon_template_bytes', { key }));
}

export async function setLibrarySkillIconRecord(
  librarySkillId: string,
  icon: string,
  iconBlobRef: string | null,
): Promise<void> {
  await invokeCommand('set_library_skill_icon_record', { librarySkillId, icon, iconBlobRef });
}

export function saveStagedSkillIcon(bytes: Uint8Array): Promise<string> {
  return invokeCommand('save_staged_skill_icon', { bytes: bytesToNumbers(bytes) });
}

export async function readStagedSkillIcon(reference: string): Promise<Uint8Array> {
  return numbersToBytes(await invokeCommand<number[]>('read_staged_skill_icon', { reference }));
}
