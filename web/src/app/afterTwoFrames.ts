// Runs `callback` two animation frames from now. The window starts hidden, and a hidden page gets
// no animation frames at all, so there two short timer ticks stand in for them.
export function afterTwoFrames(callback: () => void): void {
  if (typeof document !== 'undefined' && document.visibilityState === 'hidden') {
    setTimeout(() => setTimeout(callback, 16), 16);
    return;
  }
  requestAnimationFrame(() => requestAnimationFrame(callback));
}
