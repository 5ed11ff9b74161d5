// The install dialog of a space's cloud skill driven by its hook, with the native side and the
// cloud install stubbed: installed tools are disabled, a name collision asks before overwriting
// and the retry sends only the chosen tools, a total failure keeps the dialog, and closing is
// refused while the install runs.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/installCloudSkill', async (original) => ({
  ...(await original<typeof import('../../cloud/installCloudSkill')>()),
  installCloudSkill: vi.fn(),
}));
vi.mock('../../host/libraryCommands', () => ({ listLibrarySkills: vi.fn() }));

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import { type CloudInstallRequest, installCloudSkill } from '../../cloud/installCloudSkill';
import type { CatalogEntry } from '../../cloud/records';
import { listLibrarySkills } from '../../host/libraryCommands';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import type { AgentInstance } from '../../host/records/scanRecords';
import { CloudInstallDialogs } from './CloudInstallDialogs';
import type { InstallOutcome } from './installOutcome';
import { agentInstallTargets } from './installTargets';
import { useCloudSkillInstall } from './useCloudSkillInstall';

const install = vi.mocked(installCloudSkill);
const agent = (toolType: string): AgentInstance => ({
  instanceId: `${toolType}:1`, toolType, version: null, adapter: toolType, skillDirs: [`/h/.${toolType}/skills`], configDir: null,
  binaryPath: null, detectionSources: [],
});
const allTargets = agentInstallTargets([agent('codex'), agent('claude-code'), agent('cursor')]);
let targets = allTargets;
let record = {
  skill: { id: 'cs-1', name: 'Notes', slug: 'notes', description: 'd', icon: null, tags: ['writing'] },
  latestVersion: { id: 'v1', versionNo: '1.0.0', contentHash: 'h', manifest: { rootPath: '', files: [{ path: 'run.sh', executable: true }] } },
  installations: [],
} as unknown as CatalogEntry;
const withVersion = record;
const onScanFailed = vi.fn();

const outcomes: InstallOutcome[] = [];
const disabled = (element: HTMLElement) => (element as HTMLButtonElement | HTMLInputElement).disabled;
const rescan = vi.fn(async () => undefined);
const refresh = vi.fn();
let owner: string | null = 'u1';

function Harness() {
  const hook = useCloudSkillInstall({
    ownerUserId: owner, workspaceId: 'ws-1', workspaceType: 'personal', targets, deviceName: 'Current device', rescan, refresh,
    unavailableText: 'Not ready', onOutcome: (o) => outcomes.push(o), onScanFailed,
  });
  return (
    <>
      <button type="button" onClick={() => hook.open(record)}>
        open
      </button>
      <CloudInstallDialogs install={hook} targets={targets} texts="personalSkills" />
    </>
  );
}

const result = (request: CloudInstallRequest, error?: string) =>
  request.targets.map((target) => (error === undefined ? { target, success: true } : { target, success: false, error: new Error(error) }));

async function openDialog() {
  renderInEnglish(<Harness />);
  fireEvent.click(screen.getByRole('button', { name: 'open' }));
  const dialog = await screen.findByRole('dialog', { name: 'Install Notes' });
  await waitFor(() => expect(disabled(within(dialog).getByRole('checkbox', { name: /Codex/ }))).toBe(true));
  return dialog;
}

beforeEach(() => {
  outcomes.length = 0;
  owner = 'u1';
  targets = allTargets;
  record = withVersion;
  onScanFailed.mockClear();
  install.mockReset();
  rescan.mockClear();
  refresh.mockClear();
  vi.mocked(listLibrarySkills).mockResolvedValue([
    { id: 'lib', attribution: { cloudSkillId: 'cs-1' }, deployments: [{ agentInstanceId: 'codex:1' }] } as unknown as LibrarySkillListItem,
  ]);
});

describe('cloud install dialog', () => {
  it('disables the tools already holding the skill and warns about executable files', async () => {
    const dialog = await openDialog();
    expect(within(dialog).getByText('Already installed')).toBeTruthy();
    expect(within(dialog).getByRole('note').textContent).toContain('This version contains executable files.');
    expect(disabled(within(dialog).getByRole('button', { name: 'Install' }))).toBe(true);
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Claude Code/ }));
    expect(disabled(within(dialog).getByRole('button', { name: 'Install' }))).toBe(false);
  });

  it('asks before overwriting a colliding skill and then sends only the chosen tools with overwrite', async () => {
    install.mockImplementationOnce(async (request) => result(request, 'install-collision:lib-9'));
    install.mockImplementationOnce(async (request) => result(request));
    const dialog = await openDialog();
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Cursor/ }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Install' }));
    const prompt = await screen.findByRole('dialog', { name: 'A skill with this name is already in the tool' });
    expect(outcomes).toEqual([]);
    expect(rescan).not.toHaveBeenCalled();
    fireEvent.click(within(prompt).getByRole('button', { name: 'Overwrite existing skill' }));
    await waitFor(() => expect(outcomes).toEqual([{ kind: 'success', name: 'Notes' }]));
    expect(install.mock.calls.map(([r]) => [r.confirmOverwrite, r.targets.map((t) => t.key)])).toEqual([
      [false, ['cursor:1']],
      [true, ['cursor:1']],
    ]);
    expect(install.mock.calls[1]![0]).toMatchObject({ skillSlug: 'notes', workspaceType: 'personal', listing: { name: 'Notes', version: '1.0.0', tags: ['writing'] } });
    expect(rescan).toHaveBeenCalledOnce();
    expect(refresh).toHaveBeenCalledOnce();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('keeps the dialog open when every tool failed, and reports a partial install and closes', async () => {
    install.mockImplementationOnce(async (request) => result(request, 'disk full'));
    install.mockImplementationOnce(async (request) => [{ target: request.targets[0]!, success: true }, { target: request.targets[1]!, success: false, error: new Error('x') }]);
    const dialog = await openDialog();
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Cursor/ }));
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Claude Code/ }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Install' }));
    await waitFor(() => expect(outcomes).toEqual([{ kind: 'error', name: 'Notes', error: new Error('disk full') }]));
    expect(screen.getByRole('dialog', { name: 'Install Notes' })).toBeTruthy();
    expect(rescan).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Install' }));
    await waitFor(() => expect(outcomes[1]).toEqual({ kind: 'partial', name: 'Notes', success: 1, failed: 1 }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('refuses to close while the install runs', async () => {
    let finish: () => void = () => undefined;
    install.mockImplementationOnce((request) => new Promise((resolve) => (finish = () => resolve(result(request)))));
    const dialog = await openDialog();
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Cursor/ }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Install' }));
    await waitFor(() => expect(install).toHaveBeenCalledOnce());
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(screen.getByRole('dialog', { name: 'Install Notes' })).toBeTruthy();
    await act(async () => finish());
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('fails with the unavailable text when nobody is signed in, and sends nothing', async () => {
    owner = null;
    renderInEnglish(<Harness />);
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    const dialog = await screen.findByRole('dialog', { name: 'Install Notes' });
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Codex/ }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Install' }));
    await waitFor(() => expect(outcomes).toEqual([{ kind: 'error', name: 'Notes', error: new Error('Not ready') }]));
    expect(install).not.toHaveBeenCalled();
  });

  it('keeps Install off for a skill without a version', async () => {
    record = { ...withVersion, latestVersion: null };
    const dialog = await openDialog();
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Cursor/ }));
    expect(disabled(within(dialog).getByRole('button', { name: 'Install' }))).toBe(true);
    expect(within(dialog).queryByRole('note')).toBeNull();
  });

  it('offers a scan when no tool has a skill folder, and reports a failed scan', async () => {
    targets = [];
    rescan.mockRejectedValueOnce(new Error('scan broke'));
    renderInEnglish(<Harness />);
    fireEvent.click(screen.getByRole('button', { name: 'open' }));
    const dialog = await screen.findByRole('dialog', { name: 'Install Notes' });
    expect(dialog.textContent).toContain('No Tool Skill folders are available.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Scan Tools' }));
    await waitFor(() => expect(onScanFailed).toHaveBeenCalledWith(new Error('scan broke')));
    expect(rescan).toHaveBeenCalledOnce();
  });
});
