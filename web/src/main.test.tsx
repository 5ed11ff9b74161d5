// The entry script: the first render already happens in the stored interface language, since the
// first layout picks its fallback fonts and Han glyph shapes by the document's language.
import { afterEach, describe, expect, it, vi } from 'vitest';

import { settingsStorageKey } from './stores/settingsStorageKey';

const languageAtRender = vi.hoisted(() => ({ seen: [] as string[] }));

vi.mock('react-dom/client', () => ({
  createRoot: () => ({
    render: () => {
      languageAtRender.seen.push(document.documentElement.lang);
    },
  }),
}));

afterEach(() => {
  localStorage.clear();
  languageAtRender.seen = [];
  document.body.innerHTML = '';
});

// The first import transforms the whole interface's sources, which takes a while when every test
// file runs at once: these cases wait longer than the default.
describe('start of the interface', () => {
  it.each([
    ['a stored Korean interface', JSON.stringify({ state: { locale: 'ko-KR' }, version: 0 }), 'ko-KR'],
    ['nothing stored (the default language)', null, 'zh-CN'],
  ])('with %s, renders first with the document in that language', async (_case, stored, expected) => {
    vi.resetModules();
    if (stored !== null) localStorage.setItem(settingsStorageKey, stored);
    document.documentElement.lang = 'en';
    document.body.innerHTML = '<div id="root"></div>';
    await import('./main');
    await vi.waitFor(() => expect(languageAtRender.seen).toHaveLength(1), { timeout: 30_000 });
    expect(languageAtRender.seen[0]).toBe(expected);
  }, 60_000);
});
