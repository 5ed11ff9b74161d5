// Resolving the user's avatar: an override or an address as it is, a template through the avatar
// pictures, an uploaded picture fetched once per user and reference, else the generated tile.
import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { userAvatarPlaceholder } from '../skills/avatarColors';

const fetchUserAvatar = vi.fn<(userId: string) => Promise<Blob>>();
const findSystemAsset = vi.fn();
vi.mock('./contentEndpoints', () => ({ fetchUserAvatar: (id: string) => fetchUserAvatar(id) }));
vi.mock('../skills/systemAssets', () => ({ findSystemAsset: (type: string, ref: string) => findSystemAsset(type, ref) }));

const { rememberUserAvatarUrl, useUserAvatar } = await import('./userAvatar');

beforeEach(() => {
  fetchUserAvatar.mockReset();
  findSystemAsset.mockReset();
  URL.createObjectURL = vi.fn(() => 'blob:app://localhost/avatar');
});

const settle = () => act(async () => undefined);

describe('useUserAvatar', () => {
  it.each([
    ['an override', 'blob:aa', 'u1', 'blob:app://localhost/chosen', { url: 'blob:app://localhost/chosen', customUrl: 'blob:app://localhost/chosen' }],
    ['an address', 'https://cdn.example/a.png', 'u1', null, { url: 'https://cdn.example/a.png', customUrl: null }],
    ['no reference', null, 'u1', null, { url: userAvatarPlaceholder('u1'), customUrl: null }],
    ['a staged picture', `local:${'c'.repeat(64)}`, 'u1', null, { url: userAvatarPlaceholder('u1'), customUrl: null }],
    ['an uploaded picture without a user', 'blob:aa', null, null, { url: userAvatarPlaceholder(null), customUrl: null }],
  ])('%s is shown as it is, with nothing fetched', async (_case, reference, userId, override, expected) => {
    const { result } = renderHook(() => useUserAvatar(reference, userId, override));
    await settle();
    expect(result.current).toEqual(expected);
    expect(fetchUserAvatar).not.toHaveBeenCalled();
    expect(findSystemAsset).not.toHaveBeenCalled();
  });

  it('a template shows its picture, or the tile when the service does not know it', async () => {
    findSystemAsset.mockResolvedValueOnce({ key: 'fox', blobRef: 'blob:ff', url: 'blob:app://localhost/fox' });
    const { result, rerender } = renderHook(({ ref }) => useUserAvatar(ref, 'u1'), { initialProps: { ref: 'fox' } });
    await settle();
    expect(result.current).toEqual({ url: 'blob:app://localhost/fox', customUrl: 'blob:app://localhost/fox' });
    findSystemAsset.mockResolvedValueOnce(undefined);
    rerender({ ref: 'owl' });
    await settle();
    expect(result.current.url).toBe(userAvatarPlaceholder('u1'));
    expect(fetchUserAvatar).not.toHaveBeenCalled();
  });

  it('an uploaded picture is fetched once per user and reference; one just put in is not fetched at all', async () => {
    fetchUserAvatar.mockResolvedValue(new Blob(['x']));
    const one = renderHook(() => useUserAvatar('blob:bb', 'u2'));
    const two = renderHook(() => useUserAvatar('blob:bb', 'u2'));
    await settle();
    expect(one.result.current.url).toBe('blob:app://localhost/avatar');
    expect(two.result.current.url).toBe('blob:app://localhost/avatar');
    expect(fetchUserAvatar).toHaveBeenCalledTimes(1);

    rememberUserAvatarUrl('u2', 'blob:cc', 'blob:app://localhost/just-uploaded');
    const three = renderHook(() => useUserAvatar('blob:cc', 'u2'));
    await settle();
    expect(three.result.current.url).toBe('blob:app://localhost/just-uploaded');
    expect(fetchUserAvatar).toHaveBeenCalledTimes(1);
  });
});
