// Runs `callback` two animation frames from now. The window starts hidden, and a hidden page gets
// no animation frames at all; its timers are held back too (the engine aligns them to whole
// seconds). A hidden page paints nothing, so there is no frame to wait for: the callback runs as
// soon as the current task is done. Waiting for turns of the task queue instead would put it
// behind whatever work is queued by then (the first answers and the renders they start), which
// only delays showing the window.
export function afterTwoFrames(callback: () => void): void {
  if (typeof document !== 'undefined' && document.visibilityState === 'hidden') {
    queueMicrotask(callback);
    return;
  }
  requestAnimationFrame(() => requestAnimationFrame(callback));
}
