// The picture of a space: its uploaded avatar (fetched once per address for the run), else the
// personal-space picture for a personal space, else a tile with the name's initial in a colour
// derived from the space id.
import { useEffect, useState } from 'react';

import { fetchApiImage } from '../cloud/contentEndpoints';
import type { CloudWorkspaceType } from '../host/records/libraryRecords';
import { classNames } from '../kit/classNames';
import { personalSpacePictureUrl } from '../kit/pictures';
import { colorFromSeed, initialOf } from './avatarColors';
import { loadOncePerKey, objectUrlOfBlob } from './objectUrl';

export interface WorkspaceAvatarSubject {
  id: string;
  name: string;
  workspaceType: CloudWorkspaceType;
  avatarUrl?: string | null;
}

const avatarCache = new Map<string, string>();
const avatarLoads = new Map<string, Promise<string>>();

function loadAvatar(address: string): Promise<string> {
  return loadOncePerKey(avatarLoads, address, () =>
    fetchApiImage(address).then((blob) => {
      const url = objectUrlOfBlob(blob);
      avatarCache.set(address, url);
      return url;
    }),
  );
}

export function WorkspaceAvatar({ workspace, className }: { workspace: WorkspaceAvatarSubject; className?: string }) {
  const address = workspace.avatarUrl ?? null;
  const [loaded, setLoaded] = useState<{ address: string; url: string } | null>(null);
  const cached = address === null ? undefined : avatarCache.get(address);

  useEffect(() => {
    if (address === null || avatarCache.has(address)) return;
    let live = true;
    loadAvatar(address).then(
      (url) => live && setLoaded({ address, url }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [address]);

  const picture = cached ?? (loaded !== null && loaded.address === address ? loaded.url : undefined);
  if (picture !== undefined) return <img className={className} src={picture} alt="" aria-hidden="true" />;
  if (workspace.workspaceType === 'personal') {
    return <img className={className} src={personalSpacePictureUrl} alt="" aria-hidden="true" />;
  }
  return (
    <span
      className={classNames('workspace-avatar', className)}
      style={{ background: colorFromSeed(workspace.id !== '' ? workspace.id : workspace.name) }}
      aria-hidden="true"
    >
      {initialOf(workspace.name)}
    </span>
  );
}
