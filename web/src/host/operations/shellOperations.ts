// Opens web, mail and telephone addresses in the user's default programs.
import { invokeCommand } from '../ipc';

export async function openExternalUrl(url: string): Promise<void> {
  await invokeCommand('plugin:shell|open', { path: url });
}
