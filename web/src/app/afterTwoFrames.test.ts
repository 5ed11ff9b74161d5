// Showing the window after the first render: in a hidden page (the window starts hidden) neither
// animation frames nor timers can be relied on, so the wait must not depend on them.
import { afterEach, describe, expect, it, vi } from 'vitest';

import { afterTwoFrames } from './afterTwoFrames';

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
}

afterEach(() => {
  delete (document as { visibilityState?: unknown }).visibilityState;
});

describe('afterTwoFrames', () => {
  it('in a hidden page runs the callback later, without animation frames or timers', async () => {
    setVisibility('hidden');
    const frames = vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
    const timers = vi.spyOn(window, 'setTimeout').mockImplementation((() => 0) as unknown as typeof setTimeout);
    const callback = vi.fn();
    // With timers stubbed out, a wait that relied on them would never end and the test would time out.
    const done = new Promise<void>((resolve) => afterTwoFrames(() => { callback(); resolve(); }));
    expect(callback).not.toHaveBeenCalled();
    await done;
    expect(callback).toHaveBeenCalledTimes(1);
    expect(frames).not.toHaveBeenCalled();
    expect(timers).not.toHaveBeenCalled();
  });

  it('in a visible page waits for two animation frames', () => {
    setVisibility('visible');
    const pending: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((frame) => pending.push(frame));
    const callback = vi.fn();
    afterTwoFrames(callback);
    (pending.shift() as FrameRequestCallback)(0);
    expect(callback).not.toHaveBeenCalled();
    (pending.shift() as FrameRequestCallback)(16);
    expect(callback).toHaveBeenCalledTimes(1);
  });
});
