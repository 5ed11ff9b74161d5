// One look at the release description: the newest version, its notes, whether it is newer than
// the running program and where its in-app installer's manifest lies.
import { fetchAppRelease } from '../../host/appCommands';
import { compareAppVersions, normalizeAppVersion } from './appVersion';
import { updateMsg } from './messages';
import { assertTrustedUpdateUrl } from './trustedUpdateUrl';
import { releaseSourceUrl } from './updateSettings';

export interface AppReleaseCheck {
  latestVersion: string;
  releaseNotes: string;
  hasUpdate: boolean;
  updaterManifestUrl: string | null;
}

interface ReleaseAsset {
  name: string;
  url: string;
}

const field = (value: unknown, key: string): unknown =>
  typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : undefined;

// Assets on an untrusted address or without a name are dropped without a word.
function keptAssets(assets: unknown): ReleaseAsset[] {
  if (!Array.isArray(assets)) return [];
  return assets.flatMap((asset) => {
    const name = field(asset, 'name');
    const url = field(asset, 'browser_download_url');
    if (typeof name !== 'string' || name.trim() === '') return [];
    try {
      assertTrustedUpdateUrl(url, updateMsg.assetAddressLabel);
    } catch {
      return [];
    }
    return [{ name, url: url as string }];
  });
}

// Fails with the text of the failing step; a failure of the native fetch is passed on unchanged.
export async function checkAppRelease(runningVersion: string): Promise<AppReleaseCheck> {
  const source = releaseSourceUrl();
  if (source === '') throw new Error(updateMsg.noReleaseSource);
  assertTrustedUpdateUrl(source, updateMsg.checkAddressLabel);
  const release = await fetchAppRelease(source);
  const tag = field(release, 'tag_name');
  const latestVersion = typeof tag === 'string' ? normalizeAppVersion(tag) : null;
  if (latestVersion === null) throw new Error(updateMsg.missingVersion);
  assertTrustedUpdateUrl(field(release, 'html_url'), updateMsg.releasePageLabel);
  const assets = keptAssets(field(release, 'assets'));
  const body = field(release, 'body');
  const notes = typeof body === 'string' ? body.trim() : '';
  return {
    latestVersion,
    releaseNotes: notes === '' ? updateMsg.noReleaseNotes : notes,
    hasUpdate: compareAppVersions(latestVersion, runningVersion) > 0,
    updaterManifestUrl: assets.find((asset) => asset.name === 'latest.json')?.url ?? null,
  };
}
