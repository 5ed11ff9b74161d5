// The cloud section's spaces: entries per team space and circle, the catalogue prefetch on a held
// pointer, and the create-space flow from the add button to the team page.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { AuthSession, CatalogEntry, CloudWorkspace, NewWorkspace } from '../../cloud/records';
import { useAuthStore } from '../../cloud/useAuthStore';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';
import { colorFromSeed } from '../../skills/avatarColors';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';

const listWorkspaces = vi.fn<() => Promise<CloudWorkspace[]>>();
const createWorkspace = vi.fn<(input: NewWorkspace) => Promise<CloudWorkspace>>();
const listSkillCatalog = vi.fn<(id: string) => Promise<CatalogEntry[]>>();
vi.mock('../../cloud/workspaceEndpoints', () => ({
  listWorkspaces: () => listWorkspaces(),
  createWorkspace: (input: NewWorkspace) => createWorkspace(input),
  updateWorkspace: vi.fn(),
  deleteWorkspace: vi.fn(),
}));
vi.mock('../../cloud/skillEndpoints', () => ({ listSkillCatalog: (id: string) => listSkillCatalog(id) }));

const { SidebarCloudSection } = await import('./SidebarCloudSection');

const workspace = (id: string, name: string, workspaceType: CloudWorkspace['workspaceType']): CloudWorkspace => ({
  id, name, workspaceType, role: 'owner', memberCount: 1, updatedAt: '', description: null, avatarUrl: null,
});
let spaces: CloudWorkspace[];

function renderSection() {
  render(
    <LocaleContext.Provider value="en-US">
      <ToastProvider>
        <SidebarCloudSection onRequestAuthentication={vi.fn()} />
      </ToastProvider>
    </LocaleContext.Provider>,
  );
}

const entry = (name: string) => screen.getByRole('button', { name: new RegExp(`^.?${name}`) });
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  spaces = [workspace('p1', 'Mine', 'personal'), workspace('t1', 'Alpha', 'team'), workspace('c1', 'Makers', 'creator'), workspace('t2', 'Beta', 'team')];
  listWorkspaces.mockImplementation(async () => spaces);
  listSkillCatalog.mockResolvedValue([]);
  useWorkspaceStore.setState({ ownerUserId: null, workspaces: [], currentTeamWorkspaceId: null, loading: false, error: null });
  useNavigationStore.setState({ route: { page: 'device-skills' }, sidebarOrder: { spaces: ['t2'], agents: [], projects: [] } });
  useAuthStore.getState().setSession({ user: { id: 'u1', username: 'ada', email: null } } as unknown as AuthSession);
});

afterEach(() => {
  act(() => useAuthStore.getState().setSession(null));
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe('SidebarCloudSection', () => {
  it('lists saved team spaces first, new ones after them, then the circles with their badge; a click opens the team page on it', async () => {
    renderSection();
    await advance(0);
    const labels = Array.from(document.querySelectorAll('.sidebar__asset-label'), (node) => node.textContent);
    expect(labels).toEqual(['Personal Space', 'Beta', 'Alpha', 'Makers']);
    expect(within(entry('Makers')).getByText('Circle')).toBeTruthy();
    const tile = entry('Alpha').querySelector('.workspace-avatar') as HTMLElement;
    expect(tile.textContent).toBe('A');
    // The page's style engine writes colours its own way: compare with the colour written the same way.
    const probe = document.createElement('span');
    probe.style.background = colorFromSeed('t1');
    expect(tile.style.background).toBe(probe.style.background);

    fireEvent.click(entry('Makers'));
    expect(useNavigationStore.getState().route.page).toBe('team-skills');
    expect(useWorkspaceStore.getState().currentTeamWorkspaceId).toBe('c1');
    expect(entry('Makers').getAttribute('aria-pressed')).toBe('true');
    expect(entry('Alpha').getAttribute('aria-pressed')).toBe('false');
  });

  it('a drag among the team spaces stores their new order; circles are not sortable', async () => {
    // Rows stand 40 px apart, 36 px high, from y = 100.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const rows = Array.from(this.parentElement?.querySelectorAll('[data-reorder-id]') ?? []);
      const top = 100 + Math.max(0, rows.indexOf(this)) * 40;
      return { top, bottom: top + 36, height: 36, left: 0, right: 180, width: 180, x: 0, y: top, toJSON: () => ({}) };
    });
    renderSection();
    await advance(0);
    expect(Array.from(document.querySelectorAll('[data-reorder-id]'), (row) => row.getAttribute('data-reorder-id'))).toEqual(['t2', 't1']);
    const alpha = entry('Alpha').closest('li') as HTMLElement;
    act(() => {
      fireEvent.pointerDown(alpha, { button: 0, pointerId: 3, clientY: 158 });
      fireEvent.pointerMove(window, { pointerId: 3, clientY: 110 });
      fireEvent.pointerUp(window, { pointerId: 3, clientY: 110 });
    });
    // The click that ends the drag opens nothing.
    fireEvent.click(entry('Alpha'));
    expect(useNavigationStore.getState().sidebarOrder.spaces).toEqual(['t1', 't2']);
    expect(useNavigationStore.getState().route.page).toBe('device-skills');
    vi.mocked(HTMLElement.prototype.getBoundingClientRect).mockRestore();
  });

  it('loads a catalogue only for an entry held 120 ms or longer, once', async () => {
    renderSection();
    await advance(0);
    fireEvent.pointerEnter(entry('Alpha'));
    await advance(100);
    fireEvent.pointerLeave(entry('Alpha'));
    await advance(1000);
    expect(listSkillCatalog).not.toHaveBeenCalled();

    fireEvent.pointerEnter(entry('Beta'));
    await advance(130);
    fireEvent.pointerLeave(entry('Beta'));
    fireEvent.focus(entry('Beta'));
    await advance(1000);
    expect(listSkillCatalog.mock.calls).toEqual([['t2']]);
  });

  it('creates a team space from the trimmed name, selects it and opens the team page', async () => {
    createWorkspace.mockImplementation(async (input) => {
      const created = workspace('t9', input.name, input.workspaceType);
      spaces = [...spaces, created];
      return created;
    });
    renderSection();
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'New Space' }));
    const dialog = screen.getByRole('dialog', { name: 'Space type' });
    expect(within(dialog).getByRole('radio', { name: /^Team Space/ }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Next' }));
    const info = screen.getByRole('dialog', { name: 'Space details' });
    const create = within(info).getByRole('button', { name: 'Create' }) as HTMLButtonElement;
    fireEvent.change(within(info).getByLabelText('Team name'), { target: { value: '   ' } });
    expect(create.disabled).toBe(true);
    fireEvent.change(within(info).getByLabelText('Team name'), { target: { value: '  Core  ' } });
    fireEvent.click(create);
    await advance(0);
    expect(createWorkspace.mock.calls).toEqual([[{ name: 'Core', workspaceType: 'team' }]]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(useNavigationStore.getState().route.page).toBe('team-skills');
    expect(useWorkspaceStore.getState().currentTeamWorkspaceId).toBe('t9');
    expect(entry('Core').getAttribute('aria-pressed')).toBe('true');
  });

  it('a refused creation keeps the dialog open and shows the service text, or the fallback without one', async () => {
    renderSection();
    await advance(0);
    for (const [failure, shown] of [
      [new Error('Only members of a plan may create spaces'), 'Only members of a plan may create spaces'],
      [new Error(''), 'The team action could not be completed. Try again later.'],
    ] as const) {
      createWorkspace.mockRejectedValueOnce(failure);
      if (screen.queryByRole('dialog') === null) {
        fireEvent.click(screen.getByRole('button', { name: 'New Space' }));
        fireEvent.click(screen.getByRole('button', { name: 'Next' }));
      }
      fireEvent.change(screen.getByLabelText('Team name'), { target: { value: 'Core' } });
      fireEvent.click(screen.getByRole('button', { name: 'Create' }));
      await advance(0);
      expect(screen.getByText(shown)).toBeTruthy();
      expect(screen.getByRole('dialog', { name: 'Space details' })).toBeTruthy();
    }
    expect(useNavigationStore.getState().route.page).toBe('device-skills');
  });
});
