// A space's picture: its avatar fetched once per address for the run, else the generated tile or,
// for a personal space, the personal-space picture; a failed or late fetch changes nothing.
import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import { personalSpacePictureUrl } from '../kit/pictures';

const fetchApiImage = vi.fn<(path: string) => Promise<Blob>>();
vi.mock('../cloud/contentEndpoints', () => ({ fetchApiImage: (path: string) => fetchApiImage(path) }));

const { WorkspaceAvatar } = await import('./WorkspaceAvatar');

let objectUrls = 0;
beforeEach(() => {
  fetchApiImage.mockReset();
  URL.createObjectURL = vi.fn(() => `blob:app://localhost/${(objectUrls += 1)}`);
});

const space = (id: string, name: string, workspaceType: CloudWorkspaceType = 'team', avatarUrl: string | null = null) => ({
  id, name, workspaceType, avatarUrl,
});

function deferred() {
  let resolve: (blob: Blob) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<Blob>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

describe('WorkspaceAvatar', () => {
  it('draws the initial on the colour of the id, or of the name when the id is empty', () => {
    const { container, rerender } = render(<WorkspaceAvatar workspace={space('', 'abc')} className="x" />);
    const tile = container.querySelector('.workspace-avatar.x') as HTMLElement;
    expect(tile.textContent).toBe('A');
    const probe = document.createElement('span');
    probe.style.background = 'hsl(234 62% 52%)';
    expect(tile.style.background).toBe(probe.style.background);
    rerender(<WorkspaceAvatar workspace={space('w1', '  éclair')} />);
    expect(container.textContent).toBe('É');
    expect(fetchApiImage).not.toHaveBeenCalled();
  });

  it('fetches an avatar once per address and shows it from the cache afterwards', async () => {
    const answer = deferred();
    fetchApiImage.mockReturnValueOnce(answer.promise);
    const first = render(<WorkspaceAvatar workspace={space('w1', 'Core', 'team', '/v1/workspaces/w1/avatar')} />);
    const second = render(<WorkspaceAvatar workspace={space('w1', 'Core', 'team', '/v1/workspaces/w1/avatar')} />);
    expect(first.container.textContent).toBe('C');
    await act(async () => answer.resolve(new Blob(['x'])));
    const shown = first.container.querySelector('img')?.getAttribute('src');
    expect(shown).toMatch(/^blob:/);
    expect(second.container.querySelector('img')?.getAttribute('src')).toBe(shown);
    const third = render(<WorkspaceAvatar workspace={space('w1', 'Core', 'team', '/v1/workspaces/w1/avatar')} />);
    expect(third.container.querySelector('img')?.getAttribute('src')).toBe(shown);
    expect(fetchApiImage).toHaveBeenCalledTimes(1);
  });

  it('keeps the personal-space picture when the avatar cannot be fetched, and drops an answer for a space it no longer shows', async () => {
    fetchApiImage.mockRejectedValueOnce(new Error('头像加载失败 (404)'));
    const personal = render(<WorkspaceAvatar workspace={space('p1', 'Me', 'personal', '/v1/workspaces/p1/avatar')} />);
    await act(async () => undefined);
    expect(personal.container.querySelector('img')?.getAttribute('src')).toBe(personalSpacePictureUrl);

    const late = deferred();
    fetchApiImage.mockReturnValueOnce(late.promise);
    const view = render(<WorkspaceAvatar workspace={space('t1', 'Old', 'team', '/v1/workspaces/t1/avatar')} />);
    view.rerender(<WorkspaceAvatar workspace={space('t2', 'New', 'team', null)} />);
    await act(async () => late.resolve(new Blob(['y'])));
    expect(view.container.querySelector('img')).toBeNull();
    expect(view.container.textContent).toBe('N');
  });
});
