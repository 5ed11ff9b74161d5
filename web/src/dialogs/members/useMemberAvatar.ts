// The picture of a user in the member list and on the invitation card: an http(s) address as it
// is, an uploaded picture ("blob:" reference) fetched once per user and reference, otherwise the
// user's coloured tile.
import { useEffect, useState } from 'react';

import { fetchUserAvatar } from '../../cloud/contentEndpoints';
import { userAvatarPlaceholder } from '../../skills/avatarColors';
import { objectUrlOfBlob } from '../../skills/objectUrl';

const fetched = new Map<string, Promise<string>>();

function firstPicture(reference: string | null, userId: string | null): string {
  return reference !== null && /^https?:\/\//i.test(reference) ? reference : userAvatarPlaceholder(userId);
}

export function useMemberAvatar(reference: string | null, userId: string | null): string {
  const [url, setUrl] = useState(() => firstPicture(reference, userId));
  useEffect(() => {
    setUrl(firstPicture(reference, userId));
    if (reference === null || !reference.startsWith('blob:') || userId === null) return undefined;
    const key = `${userId}:${reference}`;
    let request = fetched.get(key);
    if (request === undefined) {
      request = fetchUserAvatar(userId).then(objectUrlOfBlob);
      request.catch(() => fetched.delete(key));
      fetched.set(key, request);
    }
    let live = true;
    request.then((found) => live && setUrl(found)).catch(() => undefined);
    return () => {
      live = false;
    };
  }, [reference, userId]);
  return url;
}
