// The keyboard focus ring is drawn by one sheet that comes last; no other rule may take it away.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

const folder = path.join(process.cwd(), 'src/styles');
const sheets = readdirSync(folder).filter((name) => name.endsWith('.css'));

function rules(text: string): { selector: string; body: string }[] {
  return [...text.replace(/\/\*[\s\S]*?\*\//g, '').matchAll(/([^{}]+)\{([^{}]*)\}/g)].map((m) => ({
    selector: (m[1] as string).trim(),
    body: m[2] as string,
  }));
}

describe('focus rings', () => {
  it('are imported last', () => {
    const imports = [...readFileSync(path.join(folder, 'index.css'), 'utf8').matchAll(/@import '\.\/([^']+)'/g)];
    expect(imports.at(-1)?.[1]).toBe('focus.css');
  });

  it('are never removed or changed by a focus rule of another sheet', () => {
    const offending = sheets
      .filter((name) => name !== 'focus.css')
      .flatMap((name) => rules(readFileSync(path.join(folder, name), 'utf8')).map((rule) => ({ name, ...rule })))
      .filter((rule) => /:focus/.test(rule.selector) && /outline/.test(rule.body))
      .map((rule) => `${rule.name}: ${rule.selector}`);
    expect(offending).toEqual([]);
  });

  it('draw 2 px rings, also on fields in the error state', () => {
    const focus = rules(readFileSync(path.join(folder, 'focus.css'), 'utf8'));
    expect(focus.length).toBeGreaterThan(0);
    for (const rule of focus) expect(rule.body, rule.selector).toMatch(/outline: 2px solid var\(--velmor-color-primary-base\)/);
    expect(focus.some((rule) => rule.selector.includes('.ui-field--error .ui-input:focus-visible'))).toBe(true);
  });
});
