import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { describeCycles, importCycles, importGraph, readSources, relativeImports } from './importCycles.mjs';

const srcRoot = path.join(process.cwd(), 'src');
const at = (name) => `/fixture/${name}`;
const sourcesOf = (files) => new Map(Object.entries(files).map(([name, source]) => [at(name), source]));

describe('relativeImports', () => {
  it('reads every form of static import and re-export of a relative path, and nothing else', () => {
    const source = [
      "import { a,",
      "  type B,",
      "  c as d } from './named';",
      "import type { T } from '../typeOnly';",
      "import './sideEffect';",
      'import Default, * as all from "./doubleQuoted";',
      "export * from './everything';",
      "export { x } from './reexported';",
      "export type { Y } from '.';",
      "import { useState } from 'react';",
      "// import { old } from './commentedOut';",
      "export const path = './notAnImport';",
      "const later = () => import('./lazy');",
    ].join('\n');
    expect(relativeImports(source)).toEqual(['./named', '../typeOnly', './sideEffect', './doubleQuoted', './everything', './reexported', '.']);
  });
});

describe('importCycles', () => {
  it('finds each circle once, through extension-less paths, .tsx files and folder indexes', () => {
    const graph = importGraph(
      sourcesOf({
        'a.ts': "import { b } from './b';\nimport { leaf } from './leaf';",
        'b.ts': "import { C } from './c';",
        'c.tsx': "export { a } from './a';",
        'leaf.ts': "import 'react';",
        'self.ts': "import { me } from './self';",
        'dir/index.ts': "import { up } from '../up';",
        'up.ts': "import { down } from './dir';",
        'top.ts': "import { a } from './a';\nimport { up } from './up';",
      }),
    );
    expect(importCycles(graph)).toEqual([
      [at('a.ts'), at('b.ts'), at('c.tsx'), at('a.ts')],
      [at('dir/index.ts'), at('up.ts'), at('dir/index.ts')],
      [at('self.ts'), at('self.ts')],
    ]);
  });

  it('finds nothing in a graph whose paths join again without going round', () => {
    const graph = importGraph(
      sourcesOf({
        'top.ts': "import './left';\nimport './right';",
        'left.ts': "import './bottom';",
        'right.ts': "import type { B } from './bottom';",
        'bottom.ts': "import { missing } from './notThere';",
      }),
    );
    expect(graph.get(at('top.ts'))).toEqual([at('left.ts'), at('right.ts')]);
    expect(importCycles(graph)).toEqual([]);
  });
});

describe('the web interface', () => {
  const sources = readSources(srcRoot);

  it('has no import circle', () => {
    expect(describeCycles(srcRoot, importCycles(importGraph(sources)))).toEqual([]);
  });

  it('catches a circle such as the session tokens importing the client that sends them', () => {
    const session = `${srcRoot}/cloud/session.ts`;
    const circled = new Map(sources).set(session, `${sources.get(session)}\nimport { apiFetch } from './apiClient';\n`);
    const circles = describeCycles(srcRoot, importCycles(importGraph(circled)));
    expect(circles).toHaveLength(1);
    expect(circles[0]).toMatch(/^cloud\/.*cloud\/session\.ts → cloud\/apiClient\.ts/);
  });
});
