import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { translate } from '../i18n/translate';
import { useNavigationStore } from '../stores/useNavigationStore';
import { useSettingsStore } from '../stores/useSettingsStore';
import { AppShell } from './AppShell';

vi.mock('../host/appCommands', () => ({ mainWindowReady: vi.fn(async () => null) }));
vi.mock('../host/scanCommands', () => ({ configureScanWatcher: vi.fn(async () => 0) }));
vi.mock('../host/libraryCommands', () => ({ listLibrarySkills: vi.fn(async () => []) }));
vi.mock('../host/operations/hostEvents', () => ({ listenHostEvent: vi.fn(async () => () => undefined) }));
vi.mock('../host/operations/windowOperations', () => ({
  runWindowAction: vi.fn(async () => undefined),
  startWindowDragging: vi.fn(async () => undefined),
}));

const { mainWindowReady } = await import('../host/appCommands');
const { listenHostEvent } = await import('../host/operations/hostEvents');
const { runWindowAction, startWindowDragging } = await import('../host/operations/windowOperations');

// A controllable "(prefers-color-scheme: dark)" query.
function fakeColourScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: dark,
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  window.matchMedia = vi.fn(() => query) as unknown as typeof window.matchMedia;
  return (nextDark: boolean) => {
    query.matches = nextDark;
    listeners.forEach((listener) => listener());
  };
}

function renderShell() {
  const overlay = document.createElement('div');
  overlay.id = 'boot-overlay';
  document.body.appendChild(overlay);
  return render(<AppShell />);
}

beforeEach(() => {
  vi.useFakeTimers();
  useSettingsStore.setState({ theme: 'light', locale: 'zh-CN' });
  useNavigationStore.setState({ route: { page: 'device-skills' } });
  fakeColourScheme(false);
});
afterEach(() => {
  vi.useRealTimers();
  delete window.__VELMOR_IPC__;
  document.documentElement.className = '';
});

describe('AppShell', () => {
  it('removes the start-up cover and, outside the host, never asks to show the window', async () => {
    renderShell();
    expect(document.getElementById('boot-overlay')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(mainWindowReady).not.toHaveBeenCalled();
    expect(listenHostEvent).not.toHaveBeenCalled();
  });

  it('inside the host asks to show the window once, two frames after the first render', async () => {
    window.__VELMOR_IPC__ = { invoke: vi.fn() };
    renderShell();
    expect(mainWindowReady).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(mainWindowReady).toHaveBeenCalledTimes(1);
    expect(listenHostEvent).toHaveBeenCalledWith('scan-sources-changed', expect.any(Function));
  });

  it('puts exactly one theme class on the root and follows the system while on "system"', () => {
    const setSystemDark = fakeColourScheme(true);
    renderShell();
    expect([...document.documentElement.classList]).toEqual(['velmor-light']);
    act(() => useSettingsStore.getState().setTheme('system'));
    expect([...document.documentElement.classList]).toEqual(['velmor-dark']);
    act(() => setSystemDark(false));
    expect([...document.documentElement.classList]).toEqual(['velmor-light']);
    act(() => useSettingsStore.getState().setTheme('dark'));
    expect(document.querySelector('.layout')?.classList.contains('velmor-dark')).toBe(true);
  });

  it('keeps the document language, title, page and toast region in the interface language', () => {
    renderShell();
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(document.title).toBe('Velmor');
    act(() => useSettingsStore.getState().setLocale('ko-KR'));
    expect(document.documentElement.lang).toBe('ko-KR');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(translate('ko-KR', 'deviceSkills.pageTitle'));
    expect(screen.getByRole('region', { name: translate('ko-KR', 'common.notifications') })).toBeTruthy();
  });

  it('shows the page of the route and nothing for an unknown page', async () => {
    renderShell();
    act(() => useNavigationStore.getState().navigate({ page: 'settings' }));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(translate('zh-CN', 'settings.title'));
    act(() => useNavigationStore.getState().navigate({ page: 'nowhere' as never }));
    expect(screen.queryByRole('heading', { level: 1 })).toBeNull();
    act(() => useNavigationStore.getState().navigate({ page: 'team-skills' }));
    vi.useRealTimers();
    expect((await screen.findByRole('heading', { level: 1 })).textContent).toBe(translate('zh-CN', 'nav.teamSkills'));
  });

  it('brings each newly chosen page to the top, without asking at start-up', () => {
    const scrollTo = vi.fn();
    Object.defineProperty(HTMLElement.prototype, 'scrollTo', { configurable: true, writable: true, value: scrollTo });
    try {
      renderShell();
      expect(scrollTo).not.toHaveBeenCalled();
      act(() => useNavigationStore.getState().navigate({ page: 'settings' }));
      expect(scrollTo).toHaveBeenCalledExactlyOnceWith({ top: 0 });
      act(() => useNavigationStore.getState().navigate({ page: 'device-skills' }));
      expect(scrollTo).toHaveBeenCalledTimes(2);
    } finally {
      delete (HTMLElement.prototype as { scrollTo?: unknown }).scrollTo;
    }
  });

  it('runs the window controls from the title bar, dragging only from the bar itself', () => {
    renderShell();
    const t = (key: 'windowTitlebar.minimize' | 'windowTitlebar.maximize' | 'windowTitlebar.close') =>
      translate('zh-CN', key);
    fireEvent.click(screen.getByRole('button', { name: t('windowTitlebar.minimize') }));
    fireEvent.click(screen.getByRole('button', { name: t('windowTitlebar.maximize') }));
    fireEvent.click(screen.getByRole('button', { name: t('windowTitlebar.close') }));
    expect(vi.mocked(runWindowAction).mock.calls).toEqual([['minimize'], ['toggleMaximize'], ['close']]);
    const bar = document.querySelector('.window-titlebar') as HTMLElement;
    fireEvent.mouseDown(screen.getByRole('button', { name: t('windowTitlebar.close') }), { button: 0 });
    expect(startWindowDragging).not.toHaveBeenCalled();
    // A press alone, or one that moves 3 px, does not move the window: a double click stays one.
    fireEvent.mouseDown(bar, { button: 0, screenX: 300, screenY: 10 });
    fireEvent.mouseMove(window, { buttons: 1, screenX: 303, screenY: 7 });
    fireEvent.mouseUp(window);
    fireEvent.mouseDown(bar, { button: 0, screenX: 300, screenY: 10 });
    fireEvent.mouseUp(window);
    fireEvent.doubleClick(bar);
    expect(startWindowDragging).not.toHaveBeenCalled();
    expect(runWindowAction).toHaveBeenLastCalledWith('toggleMaximize');
    // Moving 4 px with the button held starts the move, once.
    fireEvent.mouseDown(bar, { button: 0, screenX: 300, screenY: 10 });
    fireEvent.mouseMove(window, { buttons: 1, screenX: 300, screenY: 14 });
    fireEvent.mouseMove(window, { buttons: 1, screenX: 320, screenY: 40 });
    expect(startWindowDragging).toHaveBeenCalledTimes(1);
    // A move after the button was released elsewhere does not start one.
    fireEvent.mouseDown(bar, { button: 0, screenX: 300, screenY: 10 });
    fireEvent.mouseMove(window, { buttons: 0, screenX: 340, screenY: 10 });
    fireEvent.mouseMove(window, { buttons: 1, screenX: 360, screenY: 10 });
    expect(startWindowDragging).toHaveBeenCalledTimes(1);
  });
});
