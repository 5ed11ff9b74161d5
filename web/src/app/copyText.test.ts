import { afterEach, describe, expect, it, vi } from 'vitest';

import { ClipboardWriteError, copyText } from './copyText';

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

function setClipboard(writeText?: (text: string) => Promise<void>) {
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: writeText === undefined ? undefined : { writeText },
  });
}

afterEach(() => {
  delete window.__VELMOR_IPC__;
  setClipboard(undefined);
  Object.defineProperty(document, 'execCommand', { configurable: true, value: undefined });
});

describe('copyText', () => {
  it('inside the host writes through the clipboard operation only, wrapping its failure', async () => {
    const browserWrite = vi.fn(async () => undefined);
    setClipboard(browserWrite);
    const invoke = vi.fn<Invoke>(async () => null);
    window.__VELMOR_IPC__ = { invoke };
    await copyText('hello');
    expect(invoke).toHaveBeenCalledWith('plugin:clipboard-manager|write_text', { text: 'hello' });
    invoke.mockRejectedValueOnce('the clipboard is not available');
    const failure = await copyText('x').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ClipboardWriteError);
    expect((failure as Error).message).toBe('clipboard-write-failed');
    expect((failure as Error).name).toBe('ClipboardWriteError');
    expect((failure as Error).cause).toBe('the clipboard is not available');
    expect(browserWrite).not.toHaveBeenCalled();
  });

  it('outside the host uses the browser clipboard', async () => {
    const browserWrite = vi.fn(async () => undefined);
    setClipboard(browserWrite);
    await copyText('hello');
    expect(browserWrite).toHaveBeenCalledWith('hello');
  });

  it('falls back to the copy command and gives focus back', async () => {
    const refused = new Error('denied');
    setClipboard(async () => {
      throw refused;
    });
    const copied: string[] = [];
    Object.defineProperty(document, 'execCommand', {
      configurable: true,
      value: vi.fn(() => {
        copied.push((document.activeElement as HTMLTextAreaElement).value);
        return true;
      }),
    });
    const field = document.createElement('input');
    document.body.appendChild(field);
    field.focus();
    await copyText('fallback text');
    expect(copied).toEqual(['fallback text']);
    expect(document.querySelector('textarea')).toBeNull();
    expect(document.activeElement).toBe(field);
    field.remove();
  });

  it('fails with the remembered failure when the fallback fails too', async () => {
    const refused = new Error('denied');
    setClipboard(async () => {
      throw refused;
    });
    Object.defineProperty(document, 'execCommand', { configurable: true, value: vi.fn(() => false) });
    const failure = await copyText('x').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ClipboardWriteError);
    expect((failure as Error).cause).toBe(refused);
  });
});
