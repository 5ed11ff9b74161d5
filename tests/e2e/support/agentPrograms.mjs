// Stand-in agent programs on PATH, so the program detects those tools in a temporary home.
import { chmodSync, mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// A folder under `root` holding one program per name that answers "--version".
export function agentPrograms(root, names) {
  const bin = join(root, 'bin');
  mkdirSync(bin, { recursive: true });
  for (const name of names) {
    const file = join(bin, name);
    writeFileSync(`${file}.new`, `#!/bin/sh\necho "${name} 1.0.0"\n`);
    chmodSync(`${file}.new`, 0o755);
    renameSync(`${file}.new`, file);
  }
  return bin;
}
