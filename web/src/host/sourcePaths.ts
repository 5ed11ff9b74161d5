// Path helpers for the project folders a user adds.
import type { Platform } from '../app/platform';

export function normalizeSourcePath(path: string, platform: Platform): string {
  const normalized = path.trim().replace(/\\/g, '/').replace(/\/+$/, '');
  return platform === 'windows' ? normalized.toLowerCase() : normalized;
}

// True when both normalized paths are the same folder or one lies inside the other.
export function pathsOverlap(a: string, b: string): boolean {
  return a === b || a.startsWith(`${b}/`) || b.startsWith(`${a}/`);
}

export function pathBaseName(path: string): string {
  const segments = path.replace(/[/\\]+$/, '').split(/[/\\]/);
  const last = segments[segments.length - 1] ?? '';
  return last === '' ? path : last;
}
