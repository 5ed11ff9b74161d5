import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { hasDesktopHost } from '../host/ipc';
import { openExternalUrl as openWithShell } from '../host/operations/shellOperations';
import { openExternalUrl } from './openExternalUrl';

vi.mock('../host/ipc', () => ({ hasDesktopHost: vi.fn() }));
vi.mock('../host/operations/shellOperations', () => ({ openExternalUrl: vi.fn() }));

let opened: unknown[][];

beforeEach(() => {
  opened = [];
  vi.spyOn(window, 'open').mockImplementation((...args: unknown[]) => {
    opened.push(args);
    return null;
  });
  vi.mocked(openWithShell).mockReset();
});

afterEach(() => {
  vi.mocked(hasDesktopHost).mockReset();
});

describe('openExternalUrl', () => {
  it('asks the desktop shell inside the host', async () => {
    vi.mocked(hasDesktopHost).mockReturnValue(true);
    vi.mocked(openWithShell).mockResolvedValue(undefined);
    await openExternalUrl('https://github.com/login/device');
    expect(openWithShell).toHaveBeenCalledWith('https://github.com/login/device');
    expect(opened).toEqual([]);
  });

  it('opens a new browsing context without opener or referrer when the shell refuses or is absent', async () => {
    vi.mocked(hasDesktopHost).mockReturnValue(true);
    vi.mocked(openWithShell).mockRejectedValue('refused');
    await openExternalUrl('https://example.com/terms');
    vi.mocked(hasDesktopHost).mockReturnValue(false);
    await openExternalUrl('https://example.com/privacy');
    expect(opened).toEqual([
      ['https://example.com/terms', '_blank', 'noopener,noreferrer'],
      ['https://example.com/privacy', '_blank', 'noopener,noreferrer'],
    ]);
    expect(openWithShell).toHaveBeenCalledTimes(1);
  });

  it('opens nothing itself for a scheme the shell would not open', async () => {
    vi.mocked(hasDesktopHost).mockReturnValue(false);
    for (const url of ['javascript:alert(1)', 'file:///etc/passwd', 'not a url']) await openExternalUrl(url);
    expect(opened).toEqual([]);
  });
});
