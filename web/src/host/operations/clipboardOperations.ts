// Writes to the system clipboard through the desktop host.
import { bytesToNumbers } from '../bytes';
import { invokeCommand } from '../ipc';

export async function writeClipboardText(text: string): Promise<void> {
  await invokeCommand('plugin:clipboard-manager|write_text', { text });
}

// `image` is an encoded picture (PNG, JPEG, ...); the host decodes it.
export async function writeClipboardImage(image: Uint8Array): Promise<void> {
  await invokeCommand('plugin:clipboard-manager|write_image', { image: bytesToNumbers(image) });
}
