// The pieces the sync driver's tests share: a signed-in user with spaces on the stand-in, library
// views linked to its cloud skills, new versions published as that user, the provider rendered
// with recorded toasts, and a document whose visibility the test controls.
import { act, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { vi } from 'vitest';

import { createSkillVersion } from '../../src/cloud/skillEndpoints';
import { uploadBlob } from '../../src/cloud/contentEndpoints';
import { CloudSyncProvider } from '../../src/cloud/sync/CloudSyncProvider';
import { useAuthStore } from '../../src/cloud/useAuthStore';
import type { CloudSkillVersion } from '../../src/cloud/records';
import type { AttributionRecord, LibrarySkillListItem } from '../../src/host/records/libraryRecords';
import { LocaleContext } from '../../src/i18n/localeContext';
import { ToastContext } from '../../src/kit/toastContext';
import type { ToastKind } from '../../src/kit/toastContext';
import { useWorkspaceStore } from '../../src/stores/useWorkspaceStore';
import type { WorkspaceRecord } from '../../src/stores/useWorkspaceStore';
import { skillFolder } from './skillFolder';
import { newSignedInUser, standinControl } from './standin';
import type { SignedInUser } from './standin';

export interface SeededSkill {
  id: string;
  workspaceId: string;
  slug: string;
  versions: Array<{ id: string; contentHash: string; versionNo: string | null }>;
}

export interface SyncWorld {
  user: SignedInUser;
  workspaces: WorkspaceRecord[];
  skills: SeededSkill[];
}

export interface SkillSeed {
  space: number;
  slug: string;
  // Each version is a map of file path to content; `executable` marks run.sh files executable.
  versions: Array<Record<string, string>>;
}

// A new user with its personal space first, then `teams` team spaces, and the skills seeded into
// them; the user is signed in and the workspace store holds its spaces.
export async function syncWorld(skills: SkillSeed[], teams = 1): Promise<SyncWorld> {
  const user = await newSignedInUser('syncer');
  const control = standinControl();
  const member = [{ userId: user.id, role: 'owner' }];
  const seeded = await control.seed({
    workspaces: Array.from({ length: teams }, (_, i) => ({ workspaceType: 'team', name: `Team ${i + 1}`, members: member })),
  });
  const workspaces: WorkspaceRecord[] = [
    { id: user.personalWorkspaceId, workspaceType: 'personal', name: 'Personal' },
    ...seeded.workspaces.map((w, i) => ({ id: w.id, workspaceType: 'team' as const, name: `Team ${i + 1}` })),
  ];
  const { skills: created } = await control.seed({
    skills: skills.map((skill) => ({
      workspaceId: workspaces[skill.space]?.id,
      createdByUserId: user.id,
      name: skill.slug,
      slug: skill.slug,
      versions: skill.versions.map((files, i) => ({
        versionNo: `1.0.${i}`,
        files: Object.entries(files).map(([path, content]) => ({ path, content, executable: path.endsWith('.sh') })),
      })),
    })),
  });
  useAuthStore.getState().setSession({ ...user.session });
  useWorkspaceStore.getState().activateWorkspaceScope(user.id);
  useWorkspaceStore.getState().replaceWorkspaces(user.id, workspaces);
  return {
    user,
    workspaces,
    skills: created.map((skill) => ({
      id: skill.id,
      workspaceId: skill.workspaceId as string,
      slug: skill.slug as string,
      versions: skill.versions.map((v) => ({ id: v.id, contentHash: v.contentHash as string, versionNo: (v.versionNo as string | null) ?? null })),
    })),
  };
}

// Publishes a new version of a skill as the signed-in user.
export async function publishVersion(skill: SeededSkill, files: Record<string, string>, versionNo: string): Promise<CloudSkillVersion> {
  const folder = skillFolder(skill.slug, files);
  for (const file of folder.manifest.files) await uploadBlob(file.blobHash, await folder.read(skill.slug, file.path));
  return createSkillVersion(skill.workspaceId, skill.id, {
    baseVersionId: null,
    contentHash: folder.manifest.contentHash,
    manifest: folder.manifest,
    deviceId: 'test-device',
    versionNo,
    releaseNotes: null,
  });
}

// A library skill linked to a cloud skill: its content is `contentHash`, its base and latest the
// given versions.
export function linkedView(
  id: string,
  skill: SeededSkill,
  link: { contentHash: string; base: { id: string; contentHash: string }; latest?: { id: string; contentHash: string } },
): LibrarySkillListItem {
  const latest = link.latest ?? link.base;
  const attribution: AttributionRecord = {
    ownerUserId: '',
    cloudSkillId: skill.id,
    workspaceId: skill.workspaceId,
    workspaceType: 'personal',
    baseVersion: link.base.id,
    baseHash: link.base.contentHash,
    latestCloudVersion: latest.id,
    latestCloudHash: latest.contentHash,
  };
  return {
    id,
    slug: skill.slug,
    relPath: skill.slug,
    title: skill.slug,
    description: null,
    version: null,
    icon: null,
    iconBlobRef: null,
    iconSource: null,
    contentHash: link.contentHash,
    manifestJson: null,
    displayName: null,
    displayDescription: null,
    displayVersion: null,
    tags: [],
    createdAt: '',
    updatedAt: '',
    attribution,
    attributionWorkspaceIds: [skill.workspaceId],
    actionState: 'idle',
    listingSyncState: 'synced',
    source: 'personal',
    libraryPath: `/lib/${skill.slug}`,
    createdAtMs: null,
    modifiedAtMs: null,
    deployments: [],
  };
}

export interface RenderedSync {
  toasts: Array<[string, ToastKind]>;
  unmount: () => void;
}

export function renderSyncProvider(children: ReactNode = null): RenderedSync {
  const toasts: Array<[string, ToastKind]> = [];
  const api = {
    showToast: (message: ReactNode, kind: ToastKind = 'info') => toasts.push([String(message), kind]),
    dismissToast: () => undefined,
  };
  const { unmount } = render(
    <LocaleContext.Provider value="en-US">
      <ToastContext.Provider value={api}>
        <CloudSyncProvider>{children}</CloudSyncProvider>
      </ToastContext.Provider>
    </LocaleContext.Provider>,
  );
  return { toasts, unmount };
}

// Lets the test hide and show the document; `show` and `hide` send "visibilitychange".
export function controlledVisibility() {
  let hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  const set = (value: boolean) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  return { hide: () => set(true), show: () => set(false), focus: () => window.dispatchEvent(new Event('focus')) };
}

// Lets real time pass in small steps, each inside act, so that renders and effects happen as they
// would in the program (one long act would hold every render back until its end).
export async function passTime(ms: number): Promise<void> {
  for (let step = 0; step < Math.ceil(ms / 10); step += 1) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

// Polls `check` until it stops throwing (with real timers: a faked interval timer would keep
// waitFor from polling).
export async function until(check: () => void | Promise<void>, turns = 300): Promise<void> {
  for (let turn = 0; ; turn += 1) {
    try {
      await check();
      return;
    } catch (failure) {
      if (turn >= turns) throw failure;
      await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    }
  }
}

// After each test: real timers, nobody signed in, no faults left on the stand-in.
export async function endSyncTest(): Promise<void> {
  vi.useRealTimers();
  useAuthStore.getState().setSession(null);
  await standinControl().clearFaults();
}

// Another user signs in for a moment, then the world's user signs in again with its spaces.
export async function anotherUserMeanwhile(world: SyncWorld): Promise<void> {
  const other = await newSignedInUser('other');
  act(() => useAuthStore.getState().setSession({ ...other.session }));
  await passTime(150);
  act(() => {
    useAuthStore.getState().setSession({ ...world.user.session });
    useWorkspaceStore.getState().activateWorkspaceScope(world.user.id);
    useWorkspaceStore.getState().replaceWorkspaces(world.user.id, world.workspaces);
  });
}
