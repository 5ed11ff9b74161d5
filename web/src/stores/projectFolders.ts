// Adding and removing this device's project folders (the sidebar and the settings page both do):
// the folder the user picks is canonicalised by the native side and refused when it overlaps a
// folder already added.
import type { Platform } from '../app/platform';
import { openFolderDialog } from '../host/operations/dialogOperations';
import { canonicalizeScanSourcePath } from '../host/scanCommands';
import { normalizeSourcePath, pathsOverlap } from '../host/sourcePaths';
import { useSettingsStore } from './useSettingsStore';

export type AddFolderOutcome =
  | { kind: 'cancelled' }
  | { kind: 'added'; path: string }
  | { kind: 'overlap' }
  | { kind: 'failed'; error: unknown };

async function canonicalOrStored(path: string): Promise<string> {
  try {
    return await canonicalizeScanSourcePath(path);
  } catch {
    return path;
  }
}

// Runs the whole flow; the scan sources change only when the outcome is "added".
export async function addProjectFolder(dialogTitle: string, platform: Platform): Promise<AddFolderOutcome> {
  try {
    const chosen = await openFolderDialog({ title: dialogTitle });
    if (chosen === null || chosen === undefined) return { kind: 'cancelled' };
    const canonical = await canonicalizeScanSourcePath(chosen);
    const existing = useSettingsStore.getState().scanSources;
    const existingCanonical = await Promise.all(existing.map((source) => canonicalOrStored(source.path)));
    const wanted = normalizeSourcePath(canonical, platform);
    if (existingCanonical.some((path) => pathsOverlap(normalizeSourcePath(path, platform), wanted))) {
      return { kind: 'overlap' };
    }
    useSettingsStore.getState().setScanSources([...existing, { kind: 'project', path: canonical }]);
    return { kind: 'added', path: canonical };
  } catch (error) {
    return { kind: 'failed', error };
  }
}

export function removeProjectFolder(path: string): void {
  const { scanSources, setScanSources } = useSettingsStore.getState();
  setScanSources(scanSources.filter((source) => source.path !== path));
}
