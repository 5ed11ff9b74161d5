// Saving and copying the invitation card's PNG: in the desktop program through the native save
// dialog and `save_exported_file`, or the clipboard's image writing; in a browser as a download
// or a clipboard item.
import { saveExportedFile } from '../../host/appCommands';
import { hasDesktopHost } from '../../host/ipc';
import { writeClipboardImage } from '../../host/operations/clipboardOperations';
import { saveFileDialog } from '../../host/operations/dialogOperations';

export async function canvasPng(canvas: HTMLCanvasElement): Promise<Blob> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (blob === null) throw new Error('png-encoding-failed');
  return blob;
}

// The suggested file name; a path separator in the space's name would point the dialog at
// another folder, so it becomes a dash.
export function qrFileName(spaceName: string): string {
  return `${spaceName.replace(/[/\\\u0000]/g, '-')}-qrcode.png`;
}

// Resolves false when the user cancelled the dialog.
export async function saveQrImage(png: Blob, spaceName: string): Promise<boolean> {
  const name = qrFileName(spaceName);
  if (!hasDesktopHost()) {
    const url = URL.createObjectURL(png);
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = name;
    anchor.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
    return true;
  }
  const path = await saveFileDialog({ defaultPath: name, filters: [{ name: 'PNG', extensions: ['png'] }] });
  if (path === null) return false;
  await saveExportedFile(path, new Uint8Array(await png.arrayBuffer()));
  return true;
}

export async function copyQrImage(png: Blob): Promise<void> {
  if (hasDesktopHost()) {
    await writeClipboardImage(new Uint8Array(await png.arrayBuffer()));
    return;
  }
  await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
}
