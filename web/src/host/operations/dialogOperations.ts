// Native folder-open and file-save dialogs. Both resolve with null when the user cancels.
import { invokeCommand } from '../ipc';

export interface FolderDialogOptions {
  title?: string;
  defaultPath?: string;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

export function openFolderDialog(options: FolderDialogOptions = {}): Promise<string | null> {
  return invokeCommand('plugin:dialog|open', {
    options: { ...options, directory: true, multiple: false },
  });
}

export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invokeCommand('plugin:dialog|save', { options });
}
