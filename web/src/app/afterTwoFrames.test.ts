// Showing the window after the first render: in a hidden page (the window starts hidden) neither
// animation frames nor timers can be relied on, and nothing is painted, so the wait must depend on
// neither and must not fall behind work queued meanwhile.
import { afterEach, describe, expect, it, vi } from 'vitest';

import { afterTwoFrames } from './afterTwoFrames';

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
}

afterEach(() => {
  delete (document as { visibilityState?: unknown }).visibilityState;
});

describe('afterTwoFrames', () => {
  it('in a hidden page runs the callback once the current task is done, ahead of queued work', async () => {
    setVisibility('hidden');
    const frames = vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
    const timers = vi.spyOn(window, 'setTimeout').mockImplementation((() => 0) as unknown as typeof setTimeout);
    const order: string[] = [];
    // Work already queued when the shell asks (an answer arriving, the render it starts).
    const channel = new MessageChannel();
    const queued = new Promise<void>((resolve) => {
      channel.port1.onmessage = () => {
        order.push('queued task');
        channel.port1.close();
        resolve();
      };
    });
    channel.port2.postMessage(null);
    afterTwoFrames(() => order.push('callback'));
    expect(order).toEqual([]);
    await queued;
    expect(order).toEqual(['callback', 'queued task']);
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
