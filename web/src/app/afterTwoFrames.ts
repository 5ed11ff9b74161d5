// Runs `callback` two animation frames from now. The window starts hidden, and a hidden page gets
// no animation frames at all; its timers are held back too (the engine aligns them to whole
// seconds), so there two turns of the task queue stand in for the frames. A hidden page paints
// nothing, so waiting longer would only delay showing the window.
export function afterTwoFrames(callback: () => void): void {
  if (typeof document !== 'undefined' && document.visibilityState === 'hidden') {
    afterTask(() => afterTask(callback));
    return;
  }
  requestAnimationFrame(() => requestAnimationFrame(callback));
}

// A posted message is a task of its own and, unlike a timer, is never held back in a hidden page.
function afterTask(callback: () => void): void {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    callback();
  };
  channel.port2.postMessage(null);
}
