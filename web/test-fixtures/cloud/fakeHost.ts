// A stand-in of the desktop host's IPC object that keeps the refresh token the way the native
// store does and records every command.
import { vi } from 'vitest';

export interface FakeHost {
  calls: Array<{ cmd: string; args: Record<string, unknown> | undefined }>;
  storedToken: string | null;
  // When set, loading the stored token fails with this text.
  loadFailure: string | null;
  commands(): string[];
}

export type CommandHandler = (args: Record<string, unknown> | undefined) => unknown;

// `handlers` answers further commands (a thrown text is the command's failure).
export function installFakeHost(storedToken: string | null = null, handlers: Record<string, CommandHandler> = {}): FakeHost {
  const host: FakeHost = {
    calls: [],
    storedToken,
    loadFailure: null,
    commands: () => host.calls.map((call) => call.cmd),
  };
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    host.calls.push({ cmd, args });
    switch (cmd) {
      case 'store_refresh_token':
        host.storedToken = args?.token as string;
        return null;
      case 'delete_refresh_token':
        host.storedToken = null;
        return null;
      case 'load_refresh_token':
        if (host.loadFailure !== null) throw host.loadFailure;
        return host.storedToken;
      default:
        if (handlers[cmd] !== undefined) return handlers[cmd](args);
        throw `unexpected command ${cmd}`;
    }
  });
  window.__VELMOR_IPC__ = { invoke };
  return host;
}

export function removeFakeHost(): void {
  delete window.__VELMOR_IPC__;
}
