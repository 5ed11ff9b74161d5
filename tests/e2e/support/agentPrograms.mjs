// Stand-in agent programs on PATH, so the program detects those tools in a temporary home.
import { chmodSync, mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// A stand-in agent program answering "--version"; with `gate` it answers only once that file
// exists, which holds a scan open for as long as the journey needs.
export function standInProgram(bin, name, gate = null) {
  const wait = gate === null ? '' : `while [ ! -e '${gate}' ]; do sleep 0.05; done\n`;
  const file = join(bin, name);
  writeFileSync(`${file}.new`, `#!/bin/sh\n${wait}echo "${name} 1.0.0"\n`);
  chmodSync(`${file}.new`, 0o755);
  renameSync(`${file}.new`, file);
}

// A folder under `root` holding one program per name.
export function agentPrograms(root, names) {
  const bin = join(root, 'bin');
  mkdirSync(bin, { recursive: true });
  for (const name of names) standInProgram(bin, name);
  return bin;
}
