// The team space page with the cloud endpoints stubbed: the load notice and its Retry, the tag
// filter that another space clears, and the card menu that opens the team install dialog.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import type { AuthSession, CatalogEntry, CloudWorkspace } from '../../cloud/records';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';

const listWorkspaces = vi.fn<() => Promise<CloudWorkspace[]>>();
const listSkillCatalog = vi.fn<(id: string) => Promise<CatalogEntry[]>>();
vi.mock('../../cloud/workspaceEndpoints', () => ({ listWorkspaces: () => listWorkspaces() }));
vi.mock('../../cloud/skillEndpoints', () => ({ listSkillCatalog: (id: string) => listSkillCatalog(id) }));
vi.mock('../../host/libraryCommands', () => ({ listLibrarySkills: vi.fn(async () => []) }));

const { TeamSkillsPage } = await import('./TeamSkillsPage');

const space = (id: string, name: string): CloudWorkspace => ({
  id, name, workspaceType: 'team', role: 'member', memberCount: 2, updatedAt: '', description: null, avatarUrl: null,
});
const entry = (id: string, tags: string[]): CatalogEntry =>
  ({ skill: { id, name: id, slug: id, description: '', icon: null, tags, updatedAt: '' }, latestVersion: null, installations: [] }) as unknown as CatalogEntry;

const cards = () => Array.from(document.querySelectorAll('.cloud-skill-card__name'), (node) => node.textContent).sort();
const catalogues: Record<string, CatalogEntry[]> = {};

beforeEach(() => {
  useWorkspaceStore.setState({ ownerUserId: null, workspaces: [], currentTeamWorkspaceId: null, loading: false, error: null });
  listWorkspaces.mockResolvedValue([space('a', 'Alpha'), space('b', 'Beta')]);
  catalogues.a = [entry('Dev', ['development']), entry('Plain', [])];
  catalogues.b = [entry('Agent', ['ai-agent']), entry('Other', ['development'])];
  listSkillCatalog.mockImplementation(async (id) => catalogues[id] ?? []);
  act(() => useAuthStore.getState().setSession({ user: { id: `u${Math.random()}`, username: 'ada', email: null } } as unknown as AuthSession));
});

afterEach(() => {
  act(() => useAuthStore.getState().setSession(null));
  vi.clearAllMocks();
});

describe('TeamSkillsPage', () => {
  it('shows a failed catalogue load alone with Retry, which reloads the list and the records and clears the notice', async () => {
    listSkillCatalog.mockRejectedValueOnce(new Error('Service unavailable'));
    renderInEnglish(<TeamSkillsPage />);
    const notice = await screen.findByRole('alert');
    expect(notice.textContent).toContain('Service unavailable');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Alpha');
    // The failure stands alone: no "nothing uploaded yet" beside it.
    expect(document.querySelector('.ui-empty-state')).toBeNull();
    const listsBefore = listWorkspaces.mock.calls.length;
    fireEvent.click(within(notice).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(listWorkspaces.mock.calls.length).toBe(listsBefore + 1);
    expect(cards()).toEqual(['Dev', 'Plain']);
    expect(useWorkspaceStore.getState().currentTeamWorkspaceId).toBe('a');
  });

  it('shows a failed space list alone, not as "no team joined"', async () => {
    listWorkspaces.mockRejectedValueOnce(new Error('Service unavailable'));
    renderInEnglish(<TeamSkillsPage />);
    const notice = await screen.findByRole('alert');
    expect(notice.textContent).toContain('Service unavailable');
    expect(document.querySelector('.ui-empty-state')).toBeNull();
    fireEvent.click(within(notice).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    await waitFor(() => expect(cards()).toEqual(['Dev', 'Plain']));
  });

  it('filters by tag, and another space starts unfiltered', async () => {
    renderInEnglish(<TeamSkillsPage />);
    await waitFor(() => expect(cards()).toEqual(['Dev', 'Plain']));
    const tabs = screen.getByRole('group', { name: 'Filter by tag' });
    expect(within(tabs).getAllByRole('button').map((b) => b.textContent)).toEqual(['All', 'Development', 'Uncategorized']);
    fireEvent.click(within(tabs).getByRole('button', { name: 'Uncategorized' }));
    expect(cards()).toEqual(['Plain']);

    act(() => useWorkspaceStore.getState().selectTeamWorkspace(useWorkspaceStore.getState().ownerUserId, 'b'));
    await waitFor(() => expect(cards()).toEqual(['Agent', 'Other']));
    const next = screen.getByRole('group', { name: 'Filter by tag' });
    expect(within(next).getAllByRole('button').map((b) => [b.textContent, b.getAttribute('aria-pressed')])).toEqual([
      ['All', 'true'], ['AI Agent', 'false'], ['Development', 'false'],
    ]);
  });

  it('offers details, the install link and the install to another tool; a member sees no Members button', async () => {
    renderInEnglish(<TeamSkillsPage />);
    await waitFor(() => expect(cards()).toEqual(['Dev', 'Plain']));
    expect(screen.queryByRole('button', { name: 'Members' })).toBeNull();
    const card = screen.getByRole('heading', { name: 'Dev' }).closest('li') as HTMLElement;
    fireEvent.click(within(card).getByRole('button', { name: 'More actions' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).getAllByRole('menuitem').map((item) => item.textContent)).toEqual([
      'View details', 'Share install link', 'Install to another Tool',
    ]);
    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Install to another Tool' }));
    expect(await screen.findByRole('dialog', { name: 'Install Dev' })).toBeTruthy();
  });
});
