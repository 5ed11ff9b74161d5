// Events the native side sends to the page. The host delivers them as "velmor:event" window
// events once the page has subscribed to their name.
import { invokeCommand } from '../ipc';

export interface HostEvent<T> {
  event: string;
  payload: T;
}

export type Unlisten = () => void;

// Subscribes to a native event. Resolves with the function that ends the subscription; rejects
// when the host refuses the subscription (or outside the desktop host).
export async function listenHostEvent<T>(
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<Unlisten> {
  const eventId = await invokeCommand<number>('plugin:event|listen', { event: name });
  const onEvent = (raw: Event) => {
    const detail = (raw as CustomEvent<HostEvent<T>>).detail;
    if (detail !== undefined && detail !== null && detail.event === name) handler(detail);
  };
  window.addEventListener('velmor:event', onEvent);
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    window.removeEventListener('velmor:event', onEvent);
    invokeCommand('plugin:event|unlisten', { event: name, eventId }).catch(() => undefined);
  };
}
