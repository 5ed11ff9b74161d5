import type { Plugin } from 'vite';

export function miSansFonts(): Plugin;
export function iconFont(cacheDir: string): Plugin;
