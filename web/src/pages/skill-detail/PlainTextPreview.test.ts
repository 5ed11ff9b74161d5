// Cutting a long text into blocks loses and reorders nothing and prefers line ends.
import { describe, expect, it } from 'vitest';

import { textBlocks } from './PlainTextPreview';

describe('textBlocks', () => {
  it.each([
    ['short', 'abc', 8, ['abc']],
    ['at line ends', 'aaaa\nbbbb\ncccc\n', 8, ['aaaa\n', 'bbbb\n', 'cccc\n']],
    ['one long line', 'abcdefghijk', 4, ['abcd', 'efgh', 'ijk']],
    ['a surrogate pair at the cut', 'abc\u{1F600}def', 4, ['abc', '\u{1F600}de', 'f']],
    ['empty', '', 4, ['']],
  ])('%s', (_name, text, length, blocks) => {
    expect(textBlocks(text, length)).toEqual(blocks);
    expect(textBlocks(text, length).join('')).toBe(text);
  });
});

describe('PlainTextPreview', () => {
  it('shows the first blocks and adds more as the end comes into view', async () => {
    const { render, act } = await import('@testing-library/react');
    const { createElement } = await import('react');
    const { PlainTextPreview } = await import('./PlainTextPreview');
    const callbacks: Array<(entries: Array<{ isIntersecting: boolean }>) => void> = [];
    const original = globalThis.IntersectionObserver;
    globalThis.IntersectionObserver = class {
      constructor(callback: (entries: Array<{ isIntersecting: boolean }>) => void) {
        callbacks.push(callback);
      }
      observe() {}
      disconnect() {}
    } as unknown as typeof IntersectionObserver;
    try {
      const text = 'x'.repeat(32 * 1024 * 20 + 5);
      const { container } = render(createElement(PlainTextPreview, { text }));
      const blocks = () => container.querySelectorAll('.skill-detail__plain-block').length;
      expect(blocks()).toBe(8);
      act(() => callbacks.at(-1)?.([{ isIntersecting: true }]));
      expect(blocks()).toBe(16);
      act(() => callbacks.at(-1)?.([{ isIntersecting: true }]));
      expect(blocks()).toBe(21);
      expect(container.querySelector('pre')?.textContent).toBe(text);
      expect(container.querySelector('.skill-detail__plain-end')).toBeNull();
    } finally {
      globalThis.IntersectionObserver = original;
    }
  });
});
