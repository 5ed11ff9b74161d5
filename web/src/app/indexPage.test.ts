// The host page's own inline scripts run before the interface: the first frame's colour and the
// context-menu block.
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { afterEach, describe, expect, it, vi } from 'vitest';

import { settingsStorageKey } from '../stores/settingsStorageKey';

const page = readFileSync(path.join(process.cwd(), 'index.html'), 'utf8');
const inlineScripts = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1] as string);

function runFirstFrameScript(settingsItem: string | null, systemDark = false, platform = 'Linux x86_64') {
  localStorage.clear();
  if (settingsItem !== null) localStorage.setItem(settingsStorageKey, settingsItem);
  window.matchMedia = vi.fn(() => ({ matches: systemDark })) as unknown as typeof window.matchMedia;
  vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
  document.documentElement.removeAttribute('style');
  document.body.innerHTML = '<div id="root"></div><div id="boot-overlay"></div>';
  new Function(inlineScripts[1] as string)();
  return {
    root: document.documentElement.style.background,
    scheme: document.documentElement.style.colorScheme,
    overlay: (document.getElementById('boot-overlay') as HTMLElement).style.background,
  };
}

const light = 'rgb(245, 247, 250)';
const dark = 'rgb(31, 31, 31)';

afterEach(() => {
  document.body.innerHTML = '';
  document.documentElement.removeAttribute('style');
});

describe('index.html', () => {
  it('has exactly the two inline scripts and one nonce-marked style block', () => {
    expect(inlineScripts).toHaveLength(2);
    expect(page.match(/<style\b[^>]*>/g)).toEqual(['<style nonce="velmor-style-nonce">']);
    expect(page).toContain('<div id="boot-overlay" aria-hidden="true"></div>');
  });

  const cases: Array<[string, string | null, boolean, string, string]> = [
    ['no item', null, false, light, 'light'],
    ['dark theme', JSON.stringify({ state: { theme: 'dark' }, version: 0 }), false, dark, 'dark'],
    ['system theme on a dark system', JSON.stringify({ state: { theme: 'system' }, version: 0 }), true, dark, 'dark'],
    ['system theme on a light system', JSON.stringify({ state: { theme: 'system' }, version: 0 }), false, light, 'light'],
    ['malformed JSON', '{"state": {"theme": "dark"', true, light, 'light'],
    ['no theme inside state', JSON.stringify({ state: {}, version: 0 }), true, light, 'light'],
    ['JSON null', 'null', true, light, 'light'],
  ];
  it.each(cases)('paints the first frame for %s', (_name, item, systemDark, colour, scheme) => {
    const painted = runFirstFrameScript(item, systemDark);
    expect(painted).toEqual({ root: colour, scheme, overlay: colour });
  });

  it('leaves the root transparent on macOS but still colours the cover', () => {
    const painted = runFirstFrameScript(JSON.stringify({ state: { theme: 'dark' }, version: 0 }), false, 'MacIntel');
    expect(painted.root).toBe('transparent');
    expect(painted.overlay).toBe(dark);
  });

  it('cancels the context menu in the capture phase', () => {
    const add = vi.spyOn(window, 'addEventListener');
    new Function(inlineScripts[0] as string)();
    const [type, listener, capture] = add.mock.calls.at(-1) as [string, (event: Event) => void, boolean];
    expect([type, capture]).toEqual(['contextmenu', true]);
    const event = new MouseEvent('contextmenu', { cancelable: true });
    listener(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
