// The signed-in user's avatar: resolving a reference to something displayable (an override, an
// address, a template picture, an uploaded picture fetched once per user and reference, or the
// generated tile) and changing it to a template or an uploaded picture.
import { useEffect, useState } from 'react';

import { avatarTemplateType } from '../skills/avatarTemplates';
import { userAvatarPlaceholder } from '../skills/avatarColors';
import { loadOncePerKey, objectUrlOfBlob, objectUrlOfBytes } from '../skills/objectUrl';
import { processAvatarImage } from '../skills/processImage';
import { findSystemAsset } from '../skills/systemAssets';
import { updateMyAvatar } from './authEndpoints';
import { uploadBlobBytes } from './blobHelpers';
import { fetchUserAvatar } from './contentEndpoints';
import { useAuthStore } from './useAuthStore';

const displayUrls = new Map<string, string>();
const loads = new Map<string, Promise<string>>();

const cacheKey = (userId: string, reference: string) => `${userId}:${reference}`;
const isAddress = (reference: string) => /^https?:\/\//i.test(reference);

export function rememberUserAvatarUrl(userId: string, reference: string, url: string): void {
  displayUrls.set(cacheKey(userId, reference), url);
}

export function loadUserAvatarUrl(key: string, userId: string): Promise<string> {
  return loadOncePerKey(loads, key, () =>
    fetchUserAvatar(userId).then((blob) => {
      const url = objectUrlOfBlob(blob);
      displayUrls.set(key, url);
      return url;
    }),
  );
}

interface ResolvedAvatar {
  url: string;
  customUrl: string | null;
}

function firstShown(reference: string | null, userId: string | null, override: string | null): ResolvedAvatar {
  if (override) return { url: override, customUrl: override };
  if (reference && isAddress(reference)) return { url: reference, customUrl: null };
  if (reference && userId) {
    const cached = displayUrls.get(cacheKey(userId, reference));
    if (cached !== undefined) return { url: cached, customUrl: cached };
  }
  return { url: userAvatarPlaceholder(userId), customUrl: null };
}

export function useUserAvatar(reference: string | null, userId: string | null, override?: string | null): ResolvedAvatar {
  const inputs = `${reference ?? ''}\u0000${userId ?? ''}\u0000${override ?? ''}`;
  const [resolved, setResolved] = useState<{ inputs: string; avatar: ResolvedAvatar } | null>(null);

  useEffect(() => {
    if (override || !reference || isAddress(reference) || reference.startsWith('local:')) return;
    let live = true;
    const land = (avatar: ResolvedAvatar) => live && setResolved({ inputs, avatar });
    if (reference.startsWith('blob:')) {
      if (!userId) return;
      const key = cacheKey(userId, reference);
      if (displayUrls.has(key)) return;
      loadUserAvatarUrl(key, userId).then((url) => land({ url, customUrl: url }), () => undefined);
    } else {
      findSystemAsset(avatarTemplateType, reference).then(
        (asset) => land(asset === undefined ? { url: userAvatarPlaceholder(userId), customUrl: null } : { url: asset.url, customUrl: asset.url }),
        () => land({ url: userAvatarPlaceholder(userId), customUrl: null }),
      );
    }
    return () => {
      live = false;
    };
  }, [inputs, reference, userId, override]);

  if (resolved !== null && resolved.inputs === inputs) return resolved.avatar;
  return firstShown(reference, userId, override ?? null);
}

function replaceSignedInUser(user: Awaited<ReturnType<typeof updateMyAvatar>>): void {
  const current = useAuthStore.getState().session;
  if (current !== null) useAuthStore.getState().setSession({ ...current, user });
}

export async function selectUserAvatar(reference: string, displayUrl?: string | null): Promise<void> {
  const userId = useAuthStore.getState().session?.user.id ?? null;
  if (userId === null || reference === '') return;
  if (displayUrl) rememberUserAvatarUrl(userId, reference, displayUrl);
  replaceSignedInUser(await updateMyAvatar(reference));
}

export async function uploadUserAvatar(file: File): Promise<string> {
  const image = await processAvatarImage(file);
  const hash = await uploadBlobBytes(image.bytes);
  const reference = `blob:${hash}`;
  const url = objectUrlOfBytes(image.bytes, image.mimeType);
  const userId = useAuthStore.getState().session?.user.id ?? null;
  if (userId !== null) {
    rememberUserAvatarUrl(userId, reference, url);
    replaceSignedInUser(await updateMyAvatar(reference));
  }
  return url;
}
