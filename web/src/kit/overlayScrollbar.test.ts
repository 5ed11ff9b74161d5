import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installOverlayScrollbar } from './overlayScrollbar';
import { thumbGeometry } from './scrollbarGeometry';

describe('thumbGeometry', () => {
  it('never draws the thumb below 28 px', () => {
    expect(thumbGeometry(500, 40_000, 0, 500).height).toBe(28);
  });

  it('hides the thumb when the content fits', () => {
    expect(thumbGeometry(500, 500, 0, 500)).toEqual({ height: 0, offset: 0 });
    expect(thumbGeometry(500, 900, 0, 0)).toEqual({ height: 0, offset: 0 });
  });

  it('places the thumb in proportion to the scroll offset', () => {
    expect(thumbGeometry(400, 1600, 600, 400)).toEqual({ height: 100, offset: 150 });
  });
});

function scrollable(height: number, content: number, hidden = false): HTMLElement {
  const element = document.createElement('div');
  if (hidden) element.className = 'velmor-scrollbar-hidden';
  Object.defineProperty(element, 'clientHeight', { value: height });
  Object.defineProperty(element, 'scrollHeight', { value: content });
  element.getBoundingClientRect = () => ({ top: 40, height, bottom: 40 + height, left: 0, right: 100, width: 100, x: 0, y: 40, toJSON: () => ({}) });
  document.body.appendChild(element);
  return element;
}

describe('installOverlayScrollbar', () => {
  let remove: () => void;
  beforeEach(() => {
    vi.useFakeTimers();
    remove = installOverlayScrollbar();
  });
  afterEach(() => {
    remove();
    document.body.innerHTML = '';
    vi.useRealTimers();
  });

  const thumb = () => document.querySelector<HTMLElement>('.velmor-overlay-scrollbar__thumb') as HTMLElement;
  const track = () => document.querySelector<HTMLElement>('.velmor-overlay-scrollbar') as HTMLElement;

  it('follows the scrolled element, fades in, and fades out 300 ms after the last scroll', () => {
    const area = scrollable(500, 2000);
    area.dispatchEvent(new Event('scroll'));
    expect(track().style.top).toBe('40px');
    expect(track().style.height).toBe('500px');
    expect(thumb().style.height).toBe('125px');
    vi.advanceTimersByTime(200);
    expect(thumb().style.opacity).toBe('1');
    vi.advanceTimersByTime(100 + 400);
    expect(thumb().style.opacity).toBe('0');
  });

  it('shows nothing for an element that opts out', () => {
    const dialog = scrollable(300, 3000, true);
    const inner = document.createElement('div');
    dialog.appendChild(inner);
    inner.dispatchEvent(new Event('scroll', { bubbles: false }));
    vi.advanceTimersByTime(500);
    expect(thumb().style.opacity).toBe('0');
  });

  it('removes everything it added', () => {
    remove();
    expect(track()).toBeNull();
    remove = () => undefined;
  });
});
