// Icon references and their resolution: reference kinds, folder path spelling, the shared template
// load, staged icons read once and promoted to cloud content, cloud icons and the cloud's
// fallback pictures (from the stand-in), and the caches that make a second card free.
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeHost, removeFakeHost } from '../../test-fixtures/cloud/fakeHost';
import type { CommandHandler, FakeHost } from '../../test-fixtures/cloud/fakeHost';
import { newSignedInUser, requestsWithToken, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';

type Modules = typeof import('./iconReference') &
  typeof import('./iconTemplates') &
  typeof import('./stagedIcons') &
  typeof import('./skillIconCaches') &
  typeof import('./useSkillIcon');

let user: SignedInUser;
let team = '';
let iconSkill = '';
let iconDigest = '';
let objectUrls = 0;

// Every test gets empty caches, as a fresh interface would.
async function fresh(handlers: Record<string, CommandHandler> = {}): Promise<{ m: Modules; host: FakeHost }> {
  vi.resetModules();
  const host = installFakeHost(null, handlers);
  const client = await import('../cloud/apiClient');
  client.replaceApiBaseUrlPoolForTests([standinUrl()]);
  (await import('../cloud/session')).applySession({ ...user.session });
  const m = {
    ...(await import('./iconReference')),
    ...(await import('./iconTemplates')),
    ...(await import('./stagedIcons')),
    ...(await import('./skillIconCaches')),
    ...(await import('./useSkillIcon')),
  };
  return { m, host };
}

const templates = (keys: string[]) => keys.map((key, i) => ({ key, blobRef: `blob:${String(i).padStart(64, '0')}` }));

beforeAll(async () => {
  user = await newSignedInUser('iconist');
  const { workspaces } = await standinControl().seed({
    workspaces: [{ workspaceType: 'team', name: 'T', members: [{ userId: user.id, role: 'owner' }] }],
  });
  team = (workspaces[0] as { id: string }).id;
  const { skills } = await standinControl().seed({
    skills: [{ workspaceId: team, name: 'I', slug: 'i', iconContent: { content: 'icon-bytes' } }],
    systemAssets: [{ type: 'skill_icon', key: 'missing.png', content: 'fallback-bytes' }],
  });
  iconSkill = (skills[0] as { id: string }).id;
  iconDigest = (skills[0]?.icon as string).slice(5);
});

beforeEach(() => {
  objectUrls = 0;
  URL.createObjectURL = vi.fn(() => `blob:app://localhost/${(objectUrls += 1)}`);
});

afterEach(() => {
  removeFakeHost();
});

describe('parseIconReference', () => {
  it('tells the kinds apart in order', async () => {
    const { m } = await fresh();
    const cases: Array<[string | null, string | null]> = [
      [null, null],
      ['   ', null],
      [' blob:abc ', 'blob'],
      ['blob:', 'compatibility'],
      ['local:ff', 'local'],
      ['local:', 'compatibility'],
      ['https://x.example/i.png', 'remote'],
      ['HTTPS://x.example/i.png', 'remote'],
      ['ftp://x.example/i.png', 'compatibility'],
      ['Icon 07', 'compatibility'],
      ['assets/icon.png', 'compatibility'],
      ['C:/icons/a.png', 'compatibility'],
    ];
    for (const [text, kind] of cases) expect(m.parseIconReference(text)?.kind ?? null, String(text)).toBe(kind);
    expect(m.parseIconReference(' blob:abc ')).toEqual({ kind: 'blob', text: 'blob:abc', digest: 'abc' });
    expect(m.parseIconReference('HTTPS://X.example/i.png')).toMatchObject({ url: 'https://x.example/i.png' });
    expect([m.isBlobIconReference('blob:a'), m.isStagedIconReference('local:a'), m.isStagedIconReference('blob:a')]).toEqual([true, true, false]);
  });

  it('spells folder paths one way', async () => {
    const { m } = await fresh();
    const cases: Array<[string, string]> = [
      ['\\\\?\\C:\\Users\\Ada\\Skill\\', 'c:/users/ada/skill'],
      ['//Server/Share/', '//server/share'],
      ['/home/Ada/skill//', '/home/Ada/skill'],
      ['relative\\Path', 'relative/Path'],
    ];
    for (const [path, want] of cases) expect(m.normalizeFolderPath(path), path).toBe(want);
  });
});

describe('templates', () => {
  it('loads all templates in one shared attempt and retries all after one failed', async () => {
    let failKey: string | null = 'Icon 02';
    const { m, host } = await fresh({
      list_skill_icon_templates: () => templates(['Icon 01', 'Icon 02', 'Icon 03']),
      get_skill_icon_template_bytes: (args) => {
        if (args?.key === failKey) throw '下载系统资产失败: HTTP 503';
        return [1, 2, 3];
      },
    });
    expect(await Promise.all([m.resolveTemplateIconUrl('Icon 01'), m.resolveTemplateIconUrl('Icon 03')])).toEqual([undefined, undefined]);
    expect(host.commands().filter((c) => c === 'list_skill_icon_templates')).toHaveLength(1);
    expect(m.templateIconUrl('Icon 01')).toBeDefined();
    failKey = null;
    const url = await m.resolveTemplateIconUrl('Icon 03');
    expect(url).toBe(m.templateIconUrl('Icon 03'));
    expect(host.commands().filter((c) => c === 'get_skill_icon_template_bytes')).toHaveLength(6);
    expect((await m.findIconTemplateByBlobRef(templates(['a', 'b'])[1]?.blobRef as string))?.key).toBe('Icon 02');
    await m.resolveTemplateIconUrl('Icon 01');
    expect(host.commands().filter((c) => c === 'list_skill_icon_templates')).toHaveLength(2);
  });

  it('has no templates outside the desktop host', async () => {
    const { m } = await fresh();
    removeFakeHost();
    expect(await m.loadIconTemplates()).toEqual([]);
    expect(await m.resolveTemplateIconUrl('Icon 01')).toBeUndefined();
  });
});

describe('staged icons', () => {
  const reference = `local:${'ab'.repeat(32)}`;

  it('reads a staged icon once per reference and reads again after a failure', async () => {
    let fail = true;
    const { m, host } = await fresh({
      read_staged_skill_icon: () => {
        if (fail) throw `暂存图标不存在: ${reference}`;
        return [9, 9];
      },
    });
    await expect(m.stagedIconUrl(reference)).rejects.toBe(`暂存图标不存在: ${reference}`);
    fail = false;
    const [a, b] = await Promise.all([m.stagedIconUrl(reference), m.stagedIconUrl(reference)]);
    expect(a).toBe(b);
    expect(await m.stagedIconUrl(reference)).toBe(a);
    expect(host.commands().filter((c) => c === 'read_staged_skill_icon')).toHaveLength(2);
  });

  it('promotes a staged icon to a blob reference through an upload, and leaves others alone', async () => {
    const { m } = await fresh({ read_staged_skill_icon: () => [...new TextEncoder().encode('abc')] });
    const digest = 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad';
    expect(await m.promoteStagedIcon(reference)).toBe(`blob:${digest}`);
    expect((await requestsWithToken(user.session.accessToken)).some((e) => e.method === 'PUT' && e.path === `/v1/blobs/${digest}`)).toBe(true);
    expect(await m.promoteStagedIcon('Icon 01')).toBe('Icon 01');
    expect(await m.promoteStagedIcon(null)).toBeNull();
  });
});

describe('useSkillIcon', () => {
  const iconRequests = async () =>
    (await requestsWithToken(user.session.accessToken)).filter((e) => e.path === `/v1/workspaces/${team}/skills/${iconSkill}/icon`).length;

  it('shows a template even when the folder holds a file of that name', async () => {
    const { m, host } = await fresh({
      list_skill_icon_templates: () => templates(['Icon 07']),
      get_skill_icon_template_bytes: () => [1],
      read_skill_file: () => [2],
    });
    const { result } = renderHook(() => m.useSkillIcon('Icon 07', { rootPath: '/skills/a' }));
    await waitFor(() => expect(result.current).toBe(m.templateIconUrl('Icon 07')));
    expect(host.commands()).not.toContain('read_skill_file');
  });

  it('shows no picture and asks nothing for a blob reference without a cloud identity', async () => {
    const { m } = await fresh();
    const before = await iconRequests();
    const { result } = renderHook(() => m.useSkillIcon(`blob:${iconDigest}`, {}));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(result.current).toBeUndefined();
    expect(await iconRequests()).toBe(before);
  });

  it('fetches a cloud icon once per skill and digest; a second card reuses it in its first frame', async () => {
    const { m } = await fresh();
    const before = await iconRequests();
    const options = { workspaceId: team, skillId: iconSkill };
    const first = renderHook(() => m.useSkillIcon(`blob:${iconDigest}`, options));
    await waitFor(() => expect(first.result.current).toBeDefined());
    const second = renderHook(() => m.useSkillIcon(`blob:${iconDigest}`, options));
    expect(second.result.current).toBe(first.result.current);
    expect(await iconRequests()).toBe(before + 1);
    m.invalidateCloudIcon(team, iconSkill, `blob:${iconDigest}`);
    const third = renderHook(() => m.useSkillIcon(`blob:${iconDigest}`, options));
    expect(third.result.current).toBeUndefined();
    await waitFor(() => expect(third.result.current).toBeDefined());
    expect(await iconRequests()).toBe(before + 2);
  });

  it('falls back to the cloud picture of that key when the folder has no such file', async () => {
    const { m } = await fresh({
      list_skill_icon_templates: () => [],
      read_skill_file: (args) => {
        throw `文件不存在: ${String(args?.relativePath)}`;
      },
    });
    const { result } = renderHook(() => m.useSkillIcon('missing.png', { rootPath: '/skills/a' }));
    await waitFor(() => expect(result.current).toBeDefined());
    const none = renderHook(() => m.useSkillIcon('other.png', { rootPath: '/skills/a' }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(none.result.current).toBeUndefined();
  });

  it('keeps the address of a folder icon whose bytes did not change and makes a new one when they did', async () => {
    let bytes = [1, 2, 3];
    const { m } = await fresh({ list_skill_icon_templates: () => [], read_skill_file: () => bytes });
    const { result, rerender } = renderHook(({ token }) => m.useSkillIcon('icon.png', { rootPath: 'C:\\Skills\\A\\' }, token), {
      initialProps: { token: 0 },
    });
    await waitFor(() => expect(result.current).toBeDefined());
    const first = result.current;
    rerender({ token: 1 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(result.current).toBe(first);
    bytes = [4, 5];
    rerender({ token: 2 });
    await waitFor(() => expect(result.current).not.toBe(first));
    const other = renderHook(() => m.useSkillIcon('icon.png', { rootPath: 'c:/skills/a' }));
    expect(other.result.current).toBe(result.current);
  });

  it('reads a cloud file once per digest through the file reader', async () => {
    const { m } = await fresh({ list_skill_icon_templates: () => [] });
    const manifest = { files: [{ path: 'assets/i.png', blobHash: 'f'.repeat(64), size: 1, mime: null, executable: false }] };
    const fileReader = vi.fn(async () => new Uint8Array([7]));
    const a = renderHook(() => m.useSkillIcon('assets/i.png', { manifest, fileReader }));
    await waitFor(() => expect(a.result.current).toBeDefined());
    const b = renderHook(() => m.useSkillIcon('assets/i.png', { manifest, fileReader }));
    expect(b.result.current).toBe(a.result.current);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(fileReader).toHaveBeenCalledTimes(1);
  });

  it('shows a web address as it is', async () => {
    const { m } = await fresh();
    const { result } = renderHook(() => m.useSkillIcon(' https://x.example/a.png ', {}));
    expect(result.current).toBe('https://x.example/a.png');
  });
});

describe('useSystemAssets', () => {
  it('loads the pictures of a type with their addresses while enabled, with one list request', async () => {
    await fresh();
    const { useSystemAssets } = await import('./useSystemAssets');
    const before = (await requestsWithToken(user.session.accessToken)).filter((e) => e.path === '/v1/system-assets').length;
    const off = renderHook(() => useSystemAssets('skill_icon', false));
    expect(off.result.current).toEqual({ assets: [], loading: false, error: null });
    const a = renderHook(() => useSystemAssets('skill_icon'));
    const b = renderHook(() => useSystemAssets('skill_icon'));
    await waitFor(() => expect(a.result.current.loading).toBe(false));
    await waitFor(() => expect(b.result.current.loading).toBe(false));
    const mine = a.result.current.assets.find((asset) => asset.key === 'missing.png');
    expect(mine?.url).toMatch(/^blob:/);
    const after = (await requestsWithToken(user.session.accessToken)).filter((e) => e.path === '/v1/system-assets').length;
    expect(after - before).toBe(1);
  });
});
