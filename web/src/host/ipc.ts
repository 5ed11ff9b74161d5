// The one door to the desktop host. Its bridge script defines `window.__VELMOR_IPC__` on the app's
// own page; in an ordinary browser it is missing.

export type CommandArgs = Record<string, unknown>;

interface HostIpc {
  invoke(cmd: string, args?: CommandArgs): Promise<unknown>;
}

declare global {
  interface Window {
    __VELMOR_IPC__?: HostIpc;
  }
}

// True inside the desktop host: its IPC object is present on the window.
export function hasDesktopHost(): boolean {
  return typeof window !== 'undefined' && window.__VELMOR_IPC__ !== undefined;
}

function withoutUndefined(args: CommandArgs): CommandArgs {
  const out: CommandArgs = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) out[key] = value;
  }
  return out;
}

// Calls a native command or host operation by name. Resolves with its parsed JSON result; a
// failing command rejects with its plain error text. Outside the desktop host it rejects with the
// same TypeError a missing IPC object gives, so error cleaning treats it as "desktop only".
export async function invokeCommand<T>(cmd: string, args?: CommandArgs): Promise<T> {
  const ipc = typeof window !== 'undefined' ? window.__VELMOR_IPC__ : undefined;
  if (ipc === undefined) {
    throw new TypeError("Cannot read properties of undefined (reading 'invoke')");
  }
  return (await ipc.invoke(cmd, args === undefined ? {} : withoutUndefined(args))) as T;
}
