// Shareable install links: the service makes the address, the interface copies a short text
// with the skill's cleaned name and the address to the clipboard.
import { copyText } from '../app/copyText';
import { translate } from '../i18n/translate';
import { useSettingsStore } from '../stores/useSettingsStore';
import { createInstallPrompt } from './skillEndpoints';

export type InstallLinkResult = { ok: true } | { ok: false; stage: 'create' | 'copy'; error: unknown };

const kShareNameLength = 40;

// Control characters become blanks; everything but letters, numbers, white space and a few
// punctuation marks goes; blanks are collapsed, trimmed and the text cut to 40 UTF-16 units.
export function cleanShareName(name: string): string {
  return name
    .replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ')
    .replace(/[^\p{L}\p{N}\s\-_.()（）「」【】,，·]/gu, '')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, kShareNameLength);
}

export async function createInstallLink(
  workspaceId: string,
  skillId: string,
  versionId: string,
  skillName: string,
): Promise<InstallLinkResult> {
  let url: string;
  try {
    url = (await createInstallPrompt(workspaceId, skillId, versionId)).installUrl;
  } catch (error) {
    return { ok: false, stage: 'create', error };
  }
  const locale = useSettingsStore.getState().locale;
  const text = translate(locale, 'deviceSkills.installShareText', { name: cleanShareName(skillName), url });
  try {
    await copyText(text);
  } catch (error) {
    return { ok: false, stage: 'copy', error };
  }
  return { ok: true };
}
