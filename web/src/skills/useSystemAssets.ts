// The pictures of one asset type with their addresses, loaded while enabled.
import { useEffect, useState } from 'react';

import { listSystemAssets, systemAssetUrl } from './systemAssets';
import type { SystemAssetWithUrl } from './systemAssets';

export interface SystemAssetsState {
  assets: SystemAssetWithUrl[];
  loading: boolean;
  error: unknown;
}

export function useSystemAssets(type: string, enabled = true): SystemAssetsState {
  const [assets, setAssets] = useState<SystemAssetWithUrl[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<unknown>(null);
  useEffect(() => {
    if (!enabled) {
      setLoading(false);
      return;
    }
    let live = true;
    setLoading(true);
    setError(null);
    listSystemAssets(type)
      .then((list) => Promise.all(list.map(async (asset) => ({ ...asset, url: await systemAssetUrl(asset) }))))
      .then(
        (loaded) => live && setAssets(loaded),
        (failure: unknown) => live && setError(failure),
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [type, enabled]);
  return { assets, loading, error };
}
