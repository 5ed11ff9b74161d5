import { readFileSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { clientVersion } from './clientVersion';

describe('clientVersion', () => {
  it('is the program version the native build declares', () => {
    const cmake = readFileSync(path.join(process.cwd(), '..', 'CMakeLists.txt'), 'utf8');
    const declared = /project\(velmor VERSION ([0-9.]+)/.exec(cmake)?.[1];
    expect(declared).toMatch(/^\d+\.\d+\.\d+$/);
    expect(clientVersion).toBe(declared);
  });
});
