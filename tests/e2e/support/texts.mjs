// The interface's English texts, read from the dictionary the web build is made from, so that
// journeys assert exactly what the user sees: text('deviceSkills.uninstall', { name: 'x' }).
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

const folder = resolve(import.meta.dirname, '../../../web/src/i18n/dictionaries/en-US');
const entries = {};
for (const file of readdirSync(folder).filter((name) => name.endsWith('.ts') && name !== 'index.ts')) {
  const source = readFileSync(join(folder, file), 'utf8');
  const literal = source.slice(source.indexOf('{', source.indexOf('export const')), source.lastIndexOf('}') + 1);
  Object.assign(entries, new Function(`return (${literal});`)());
}

export function text(key, params = {}) {
  const value = entries[key];
  if (typeof value !== 'string') throw new Error(`no English text for ${key}`);
  return value.replace(/\{(\w+)\}/g, (whole, name) => (name in params ? String(params[name]) : whole));
}
