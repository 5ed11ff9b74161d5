// The release check against a stubbed native fetch and the build's update settings.
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./updateSettings', () => ({ releaseSourceUrl: vi.fn(), trustedUpdateHosts: vi.fn() }));
vi.mock('../../host/appCommands', () => ({ fetchAppRelease: vi.fn() }));

import { fetchAppRelease } from '../../host/appCommands';
import { checkAppRelease } from './releaseCheck';
import { releaseSourceUrl, trustedUpdateHosts } from './updateSettings';

const source = 'https://download.velmor.app/release.json';
const manifest = 'https://download.velmor.app/v0.7.0/latest.json';

function release(extra: Record<string, unknown> = {}) {
  return {
    tag_name: 'v0.7.0',
    html_url: 'https://releases.velmor.app/v0.7.0',
    body: '  Faster scans\n',
    assets: [
      { name: 'Velmor.AppImage', browser_download_url: 'https://download.velmor.app/v0.7.0/Velmor.AppImage' },
      { name: 'latest.json', browser_download_url: manifest },
    ],
    ...extra,
  };
}

beforeEach(() => {
  vi.mocked(releaseSourceUrl).mockReturnValue(source);
  vi.mocked(trustedUpdateHosts).mockReturnValue(['download.velmor.app', 'releases.velmor.app']);
  vi.mocked(fetchAppRelease).mockReset().mockResolvedValue(release());
});

describe('checkAppRelease', () => {
  it('reads the version, trimmed notes and the installer manifest of a newer release', async () => {
    await expect(checkAppRelease('0.6.6')).resolves.toEqual({
      latestVersion: '0.7.0',
      releaseNotes: 'Faster scans',
      hasUpdate: true,
      updaterManifestUrl: manifest,
    });
    expect(fetchAppRelease).toHaveBeenCalledWith(source);
  });

  it('sees no update in the running version or an older one, and gives default notes', async () => {
    vi.mocked(fetchAppRelease).mockResolvedValue(release({ tag_name: '0.6.6', body: ' \n' }));
    await expect(checkAppRelease('0.6.6')).resolves.toMatchObject({ hasUpdate: false, releaseNotes: '该版本未提供更新说明。' });
    await expect(checkAppRelease('0.7.0-rc.1')).resolves.toMatchObject({ hasUpdate: false });
  });

  const failures: [string, () => void, string][] = [
    ['a build without a release source', () => vi.mocked(releaseSourceUrl).mockReturnValue(''), '当前构建未配置公开更新源'],
    [
      'a release source outside the trusted hosts',
      () => vi.mocked(releaseSourceUrl).mockReturnValue('https://evil.example/release.json'),
      '更新检查地址必须使用受信任更新源的 HTTPS 地址',
    ],
    ['a release source that is no address', () => vi.mocked(releaseSourceUrl).mockReturnValue('release.json'), '更新检查地址无效'],
  ];
  for (const [name, arrange, text] of failures) {
    it(`refuses ${name} before fetching`, async () => {
      arrange();
      await expect(checkAppRelease('0.6.6')).rejects.toThrow(new Error(text));
      expect(fetchAppRelease).not.toHaveBeenCalled();
    });
  }

  const refused: [string, Record<string, unknown>, string][] = [
    ['an upper-case V', { tag_name: 'V1.2.03+build.7' }, '更新源缺少有效版本号'],
    ['no tag', { tag_name: undefined }, '更新源缺少有效版本号'],
    ['a release page outside the trusted hosts', { html_url: 'https://github.com/velmor/releases' }, 'Release 地址必须使用受信任更新源的 HTTPS 地址'],
    ['a release page over http', { html_url: 'http://releases.velmor.app/v0.7.0' }, 'Release 地址必须使用受信任更新源的 HTTPS 地址'],
    ['a release page with a password', { html_url: 'https://a:b@releases.velmor.app/' }, 'Release 地址必须使用受信任更新源的 HTTPS 地址'],
    ['no release page', { html_url: null }, 'Release 地址无效'],
  ];
  for (const [name, extra, text] of refused) {
    it(`fails a release with ${name}`, async () => {
      vi.mocked(fetchAppRelease).mockResolvedValue(release(extra));
      await expect(checkAppRelease('0.6.6')).rejects.toThrow(new Error(text));
    });
  }

  it('passes a native failure on unchanged', async () => {
    vi.mocked(fetchAppRelease).mockRejectedValue('更新源检查失败 (503)');
    await expect(checkAppRelease('0.6.6')).rejects.toBe('更新源检查失败 (503)');
  });

  const noInstaller: [string, unknown][] = [
    ['on another host', [{ name: 'latest.json', browser_download_url: 'https://cdn.example/latest.json' }]],
    ['over http', [{ name: 'latest.json', browser_download_url: 'http://download.velmor.app/latest.json' }]],
    ['with a user name', [{ name: 'latest.json', browser_download_url: 'https://me@download.velmor.app/latest.json' }]],
    ['named with blanks', [{ name: ' latest.json', browser_download_url: manifest }]],
    ['without a name', [{ browser_download_url: manifest }]],
    ['in assets that are no list', { 'latest.json': manifest }],
  ];
  for (const [name, assets] of noInstaller) {
    it(`has no installer manifest for an asset ${name}`, async () => {
      vi.mocked(fetchAppRelease).mockResolvedValue(release({ assets }));
      await expect(checkAppRelease('0.6.6')).resolves.toMatchObject({ hasUpdate: true, updaterManifestUrl: null });
    });
  }

  it('takes the first kept latest.json, skipping a refused one before it', async () => {
    const second = 'https://releases.velmor.app/latest.json';
    vi.mocked(fetchAppRelease).mockResolvedValue(
      release({
        assets: [
          { name: 'latest.json', browser_download_url: 'https://cdn.example/latest.json' },
          { name: 'latest.json', browser_download_url: second },
          { name: 'latest.json', browser_download_url: manifest },
        ],
      }),
    );
    await expect(checkAppRelease('0.6.6')).resolves.toMatchObject({ updaterManifestUrl: second });
  });
});
