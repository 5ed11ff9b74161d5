// The desktop host's IPC object. The host's bridge script defines it on the window of the app's
// own page; outside the desktop host it is missing.

interface HostIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __VELMOR_IPC__?: HostIpc;
  }
}

export function hasDesktopHost(): boolean {
  return typeof window !== 'undefined' && window.__VELMOR_IPC__ !== undefined;
}

// Resolves with the command's JSON result; a native failure rejects with its plain text.
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = window.__VELMOR_IPC__;
  if (ipc === undefined) {
    throw new TypeError("Cannot read properties of undefined (reading 'invoke')");
  }
  return ipc.invoke(cmd, args) as Promise<T>;
}
