// The pictures the invitation card draws: the inviter's avatar and the space's avatar, each as a
// decoded image element once it has loaded, or null.
import { useEffect, useState } from 'react';

import { fetchApiImage } from '../../cloud/contentEndpoints';

function loadImage(url: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = url;
  });
}

export function useLoadedImage(url: string | null): HTMLImageElement | null {
  const [image, setImage] = useState<HTMLImageElement | null>(null);
  useEffect(() => {
    setImage(null);
    if (url === null) return undefined;
    let live = true;
    void loadImage(url).then((loaded) => live && setImage(loaded));
    return () => {
      live = false;
    };
  }, [url]);
  return image;
}

// The space's picture, fetched with the user's credentials while the card is shown; its object
// address is released when the card closes.
export function useSpaceAvatarUrl(avatarUrl: string | null, shown: boolean): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!shown || avatarUrl === null) return undefined;
    let live = true;
    let made: string | null = null;
    fetchApiImage(avatarUrl)
      .then((blob) => {
        if (!live) return;
        made = URL.createObjectURL(blob);
        setUrl(made);
      })
      .catch(() => undefined);
    return () => {
      live = false;
      if (made !== null) URL.revokeObjectURL(made);
      setUrl(null);
    };
  }, [avatarUrl, shown]);
  return url;
}
