// The publishable form of a device card: the primary observation's folder and content hash, every
// folder the skill was seen in with their project roots, and the library's identity when it has one;
// and the device page's publication: only teams the user may publish into, the picker in the
// device page's words when there are several, at once when there is one.
import { act, fireEvent, renderHook, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/publishToSpaces', () => ({ publishToSpaces: vi.fn(async () => 1) }));

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import { publishToSpaces } from '../../cloud/publishToSpaces';
import { useAuthStore } from '../../cloud/useAuthStore';
import { PublishSpacePicker } from '../../dialogs/space/PublishSpacePicker';
import { useWorkspaceStore, type WorkspaceRecord } from '../../stores/useWorkspaceStore';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';

import type { DeviceSkillRecord, LibraryInfo } from '../../skills/deviceRecords';
import type { SkillObservation, SkillView } from '../../skills/skillViews';
import { devicePublishableOf, useDevicePublish } from './useDevicePublish';

const observation = (path: string, contentHash: string | null, projectRoot: string | null = null): SkillObservation =>
  ({ path, contentHash, directoryHash: null, agentToolType: null, projectRoot, createdAt: null, modifiedAt: null }) as SkillObservation;

const record = (observations: SkillObservation[], contentHash: string | null, library?: Partial<LibraryInfo>): DeviceSkillRecord =>
  ({
    skill: { id: 'view-1', name: 'PDF', description: 'Reads PDFs', contentHash, observations, paths: observations.map((o) => o.path) } as unknown as SkillView,
    library: library as LibraryInfo | undefined,
    source: 'local',
  }) as DeviceSkillRecord;

describe('devicePublishableOf', () => {
  it('a scanned skill: the observation matching its hash is primary; all folders and project roots go along; no library', () => {
    const skill = devicePublishableOf(record([observation('/a/pdf', 'h1'), observation('/shop/.codex/pdf', 'h2', '/shop')], 'h2'));
    expect(skill).toEqual({
      source: 'local', id: 'view-1', name: 'PDF', description: 'Reads PDFs', contentHash: 'h2', path: '/shop/.codex/pdf',
      paths: ['/a/pdf', '/shop/.codex/pdf'], projectRoots: { '/shop/.codex/pdf': '/shop' },
      librarySkillId: null, libraryPath: null, iconBlobRef: null, tags: [],
    });
  });

  it('a library skill carries its id, folder, icon reference and tags', () => {
    const skill = devicePublishableOf(
      record([observation('/a/pdf', 'h1')], 'h1', { librarySkillId: 'lib-1', libraryPath: '/lib/pdf', iconBlobRef: 'blob:x', tags: ['dev'] }),
    );
    expect(skill).toMatchObject({ librarySkillId: 'lib-1', libraryPath: '/lib/pdf', iconBlobRef: 'blob:x', tags: ['dev'], path: '/a/pdf' });
  });

  it('nothing to publish without an observation that has a folder and a content hash', () => {
    expect(devicePublishableOf(record([observation('/a/pdf', null)], null))).toBeNull();
    expect(devicePublishableOf(record([], 'h1'))).toBeNull();
  });
});

const space = (id: string, workspaceType: string, role: string) =>
  ({ id, name: `Space ${id}`, workspaceType, role, memberCount: 1, updatedAt: '', description: null, avatarUrl: null }) as unknown as WorkspaceRecord;

function signInWith(workspaces: WorkspaceRecord[]) {
  useAuthStore.getState().setSession({ accessToken: 'a', refreshToken: 'r', user: { id: 'u1' } } as never);
  useWorkspaceStore.setState({ ownerUserId: 'u1', workspaces });
}

const wrapper = ({ children }: { children: ReactNode }) => (
  <LocaleContext.Provider value="en-US">
    <ToastProvider>{children}</ToastProvider>
  </LocaleContext.Provider>
);

function Harness({ record, refresh }: { record: DeviceSkillRecord; refresh: () => Promise<void> }) {
  const publish = useDevicePublish('u1', refresh);
  return (
    <>
      <button type="button" onClick={() => void publish.team.open(record)}>
        publish
      </button>
      <PublishSpacePicker publication={publish.team} spaces={publish.teams} kind="team" texts="deviceSkills" />
    </>
  );
}

describe('useDevicePublish', () => {
  const scanned = record([observation('/a/pdf', 'h1')], 'h1');
  beforeEach(() => vi.mocked(publishToSpaces).mockClear());

  it('offers only the teams the user may publish into, in the device page\'s words, and publishes into the chosen one', async () => {
    signInWith([space('t1', 'team', 'member'), space('t2', 'team', 'viewer'), space('t3', 'team', 'owner'), space('c1', 'creator', 'owner')]);
    const refresh = vi.fn(async () => undefined);
    renderInEnglish(<Harness record={scanned} refresh={refresh} />);
    fireEvent.click(screen.getByRole('button', { name: 'publish' }));
    const dialog = await screen.findByRole('dialog', { name: 'Publish to team' });
    expect(within(dialog).getByText('Your account is in multiple teams. Choose the team to publish this Skill to.')).toBeTruthy();
    expect(within(dialog).getAllByRole('checkbox').map((box) => box.closest('label')?.querySelector('.agent-target-dialog__label')?.textContent)).toEqual(['Space t1', 'Space t3']);
    fireEvent.click(within(dialog).getByRole('checkbox', { name: /Space t3/ }));
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: 'Publish' })));
    expect(vi.mocked(publishToSpaces).mock.calls.map(([targets, skill]) => [targets.map((t) => t.id), skill.source])).toEqual([[['t3'], 'local']]);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('with one team to publish into, publishes at once, and a publication refreshes the records quietly', async () => {
    signInWith([space('t1', 'team', 'admin'), space('t2', 'team', 'viewer')]);
    const refresh = vi.fn(async () => undefined);
    const { result } = renderHook(() => useDevicePublish('u1', refresh), { wrapper });
    await act(async () => expect(await result.current.team.open(scanned)).toBe(true));
    expect(result.current.team.pendingRecord).toBeNull();
    const [[targets, , context]] = vi.mocked(publishToSpaces).mock.calls as unknown as [[{ id: string }[], unknown, { onPublished?: (s: never) => void }]];
    expect(targets.map((t) => t.id)).toEqual(['t1']);
    context.onPublished?.({} as never);
    expect(refresh).toHaveBeenLastCalledWith({ silent: true });
  });

  it('publishes nothing for a card without a complete folder', async () => {
    signInWith([space('t1', 'team', 'member')]);
    const { result } = renderHook(() => useDevicePublish('u1', vi.fn(async () => undefined)), { wrapper });
    await act(async () => expect(await result.current.team.open(record([], null))).toBe(false));
    expect(publishToSpaces).not.toHaveBeenCalled();
  });
});
