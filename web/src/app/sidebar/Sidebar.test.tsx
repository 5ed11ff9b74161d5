import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { AuthSession } from '../../cloud/records';
import { useAuthStore } from '../../cloud/useAuthStore';
import type { AgentInstance, ScannedSkill } from '../../host/records/scanRecords';
import { LocaleContext } from '../../i18n/localeContext';
import { ToastProvider } from '../../kit/ToastProvider';
import { useAgentStore } from '../../stores/useAgentStore';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { navigationStorageKey, useNavigationStore } from '../../stores/useNavigationStore';
import { useSettingsStore } from '../../stores/useSettingsStore';
import { Sidebar } from './Sidebar';

function skill(path: string, tool: string): ScannedSkill {
  return {
    name: path, path, slug: path, icon: null, agentToolType: tool, contentHash: null, directoryHash: null,
    version: null, description: null, source: 'tool_installed', projectRoot: null, foreignStore: null,
    libraryLink: null, createdAt: null, modifiedAt: null,
  };
}

const initialNavigation = useNavigationStore.getState();

beforeEach(() => {
  localStorage.clear();
  useNavigationStore.setState({ ...initialNavigation, sidebarOrder: { spaces: [], agents: [], projects: [] } }, true);
  useSettingsStore.getState().setScanSources([]);
  useLibraryStore.setState({ libraryViews: [], scannedSkills: [skill('a', 'codex'), skill('b', 'codex'), skill('c', 'cursor')] });
  useAgentStore.setState({
    detectedAgents: ['codex', 'cursor', 'gemini-cli', 'warp'].map((toolType) => ({ toolType, instanceId: toolType }) as AgentInstance),
  });
  // Rows stand 40 px apart, 36 px high, from y = 100.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const rows = Array.from(this.parentElement?.querySelectorAll('[data-reorder-id]') ?? []);
    const index = Math.max(0, rows.indexOf(this));
    const top = 100 + index * 40;
    return { top, bottom: top + 36, height: 36, left: 0, right: 180, width: 180, x: 0, y: top, toJSON: () => ({}) };
  });
});

function renderSidebar(onRequestAuthentication = vi.fn()) {
  render(
    <LocaleContext.Provider value="en-US">
      <ToastProvider>
        <Sidebar platform="linux" onRequestAuthentication={onRequestAuthentication} />
      </ToastProvider>
    </LocaleContext.Provider>,
  );
}

function toolList(): HTMLElement {
  return screen.getByRole('navigation', { name: 'Tools' });
}

function entryLabels(): string[] {
  return Array.from(document.querySelectorAll('.sidebar__scope-item .sidebar__scope-label')).map((n) => n.textContent ?? '');
}

function row(label: string): HTMLElement {
  return within(toolList()).getByRole('button', { name: new RegExp(`^${label}`) }).closest('li') as HTMLElement;
}

function press(target: HTMLElement, fromY: number, toY: number) {
  act(() => {
    fireEvent.pointerDown(target, { button: 0, pointerId: 7, clientY: fromY });
    fireEvent.pointerMove(window, { pointerId: 7, clientY: toY });
    fireEvent.pointerUp(window, { pointerId: 7, clientY: toY });
  });
  fireEvent.click(within(target).getByRole('button'));
}

function savedOrder(): unknown {
  return JSON.parse(localStorage.getItem(navigationStorageKey) ?? 'null')?.state?.sidebarOrder?.agents;
}

describe('Sidebar', () => {
  it('lists Global and every detected tool with its count, sorted by name', () => {
    renderSidebar();
    expect(entryLabels()).toEqual(['Global', 'Codex', 'Cursor', 'Gemini CLI', 'Warp']);
    expect(row('Codex').querySelector('.sidebar__scope-count')?.textContent).toBe('2');
    expect(row('Global').querySelector('.sidebar__scope-count')?.textContent).toBe('0');
  });

  it('collapsing hides tools without skills and keeps Global, and persists', () => {
    renderSidebar();
    const toggle = screen.getByRole('button', { name: 'Collapse' });
    expect(toggle).toHaveProperty('ariaExpanded', 'true');
    fireEvent.click(toggle);
    expect(entryLabels()).toEqual(['Global', 'Codex', 'Cursor']);
    expect(screen.getByRole('button', { name: 'Expand' })).toHaveProperty('ariaExpanded', 'false');
    expect(JSON.parse(localStorage.getItem(navigationStorageKey) ?? '{}').state.scopeCollapsed).toBe(true);
  });

  it('a 3 px move is a click that selects the tool; a 4 px move is a drag that does not', () => {
    useNavigationStore.getState().navigate({ page: 'settings' });
    renderSidebar();
    press(row('Cursor'), 150, 153);
    expect(useNavigationStore.getState().route.page).toBe('device-skills');
    expect(useNavigationStore.getState().selectedAgent).toBe('cursor');
    expect(row('Cursor').querySelector('button')).toHaveProperty('ariaPressed', 'true');

    useNavigationStore.getState().navigate({ page: 'settings' });
    press(row('Warp'), 230, 234);
    expect(useNavigationStore.getState().route.page).toBe('settings');
    expect(useNavigationStore.getState().selectedAgent).toBe('cursor');
    expect(savedOrder()).toEqual([]); // moved 4 px: not past any other row
  });

  it('dragging a tool below the next ones stores the new order', () => {
    renderSidebar();
    // Codex is row 0 of the sortable rows (centre 118); dragged 90 px down its centre passes two rows.
    press(row('Codex'), 110, 200);
    expect(savedOrder()).toEqual(['cursor', 'gemini-cli', 'codex', 'warp']);
    expect(entryLabels()).toEqual(['Global', 'Cursor', 'Gemini CLI', 'Codex', 'Warp']);
  });

  it('reordering while collapsed keeps the hidden tools where they were', () => {
    useNavigationStore.setState({ scopeCollapsed: true });
    renderSidebar();
    expect(entryLabels()).toEqual(['Global', 'Codex', 'Cursor']);
    press(row('Codex'), 110, 160);
    expect(savedOrder()).toEqual(['cursor', 'codex', 'gemini-cli', 'warp']);
  });

  it('Escape during a drag leaves the order as it was', () => {
    renderSidebar();
    act(() => {
      fireEvent.pointerDown(row('Codex'), { button: 0, pointerId: 3, clientY: 110 });
      fireEvent.pointerMove(window, { pointerId: 3, clientY: 200 });
      fireEvent.keyDown(window, { key: 'Escape' });
      fireEvent.pointerUp(window, { pointerId: 3, clientY: 200 });
    });
    expect(savedOrder()).toEqual([]);
  });

  it('switches to projects with the add entry, without changing page or selection', () => {
    useSettingsStore.getState().setScanSources([{ kind: 'project', path: '/work/zeta' }, { kind: 'project', path: '/work/alpha/' }]);
    renderSidebar();
    fireEvent.click(screen.getByRole('button', { name: 'Projects' }));
    expect(screen.getByRole('navigation', { name: 'Projects' })).toBeTruthy();
    expect(entryLabels()).toEqual(['alpha', 'zeta', 'Add Project']);
    expect(useNavigationStore.getState().route.page).toBe('device-skills');
  });

  it('asks for sign-in from the cloud section and the account name, and opens settings', () => {
    const onRequestAuthentication = vi.fn();
    renderSidebar(onRequestAuthentication);
    fireEvent.click(screen.getByRole('button', { name: 'Personal Space' }));
    fireEvent.click(screen.getByRole('button', { name: 'New Space' }));
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(onRequestAuthentication).toHaveBeenCalledTimes(3);
    fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    expect(useNavigationStore.getState().route.page).toBe('settings');
  });

  it('signed in, shows the user and leads to the personal page and the settings; signed out again, it asks for sign-in', () => {
    const onRequestAuthentication = vi.fn();
    useAuthStore.getState().setSession({ user: { id: 'u1', username: '  Ada   Lovelace ', email: 'ada@example.com' } } as AuthSession);
    try {
      renderSidebar(onRequestAuthentication);
      const personal = screen.getByRole('button', { name: 'Personal Space' });
      expect(personal.getAttribute('aria-pressed')).toBe('false');
      fireEvent.click(personal);
      expect(useNavigationStore.getState().route.page).toBe('personal-skills');
      expect(personal.getAttribute('aria-pressed')).toBe('true');
      fireEvent.click(screen.getByRole('button', { name: 'Ada Lovelace' }));
      expect(useNavigationStore.getState().route.page).toBe('settings');
      expect(onRequestAuthentication).not.toHaveBeenCalled();
      act(() => useAuthStore.getState().setSession(null));
      fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
      fireEvent.click(screen.getByRole('button', { name: 'Personal Space' }));
      expect(onRequestAuthentication).toHaveBeenCalledTimes(2);
    } finally {
      useAuthStore.getState().setSession(null);
    }
  });
});
