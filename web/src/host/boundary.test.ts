// Only the command facade reaches the desktop host: the IPC object is touched in one module, and
// commands are invoked by name only inside host/.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

const sourceRoot = path.join(process.cwd(), 'src');

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return sourceFiles(full);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [full] : [];
  });
}

const files = sourceFiles(sourceRoot).map((file) => ({
  name: path.relative(sourceRoot, file).split(path.sep).join('/'),
  text: readFileSync(file, 'utf8'),
}));

describe('host boundary', () => {
  it('touches the IPC object only in host/ipc.ts', () => {
    const touching = files.filter((f) => /__VELMOR_IPC__|messageHandlers/.test(f.text)).map((f) => f.name);
    expect(touching).toEqual(['host/ipc.ts']);
  });

  it('invokes commands by name only inside host/', () => {
    const outside = files.filter((f) => !f.name.startsWith('host/') && /\binvokeCommand\b/.test(f.text));
    expect(outside.map((f) => f.name)).toEqual([]);
  });
});
