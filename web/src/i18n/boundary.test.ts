// The texts sit below the stores and the shell: they learn the language from LocaleContext and
// import nothing but React and each other, so no store can come to depend on itself through them.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

const i18nRoot = path.join(process.cwd(), 'src', 'i18n');

const sources = readdirSync(i18nRoot, { recursive: true, encoding: 'utf8' })
  .filter((name) => /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name))
  .map((name) => ({ name: name.split(path.sep).join('/'), text: readFileSync(path.join(i18nRoot, name), 'utf8') }));

function importsLeavingI18n({ name, text }: { name: string; text: string }): string[] {
  const specifiers = [...text.matchAll(/\bfrom\s+'([^']+)'/g)].map((match) => match[1] as string);
  return specifiers
    .filter((specifier) => {
      if (specifier === 'react') return false;
      if (!specifier.startsWith('.')) return true;
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(name), specifier));
      return target.startsWith('../');
    })
    .map((specifier) => `${name}: ${specifier}`);
}

describe('i18n boundary', () => {
  it('imports nothing outside i18n/ but React', () => {
    expect(sources.map((source) => source.name)).toContain('useI18n.ts');
    expect(sources.flatMap(importsLeavingI18n)).toEqual([]);
  });
});
