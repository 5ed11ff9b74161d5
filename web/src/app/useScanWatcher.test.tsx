import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { translate } from '../i18n/translate';
import { ToastProvider } from '../kit/ToastProvider';
import { useSettingsStore } from '../stores/useSettingsStore';
import { useScanWatcher } from './useScanWatcher';
import type { QuietScan } from './useScanWatcher';

vi.mock('../host/scanCommands', () => ({ configureScanWatcher: vi.fn(async () => 1) }));
vi.mock('../host/operations/hostEvents', () => ({ listenHostEvent: vi.fn() }));

const { configureScanWatcher } = await import('../host/scanCommands');
const { listenHostEvent } = await import('../host/operations/hostEvents');

let emit: () => void = () => undefined;
const release = vi.fn();

function Watcher({ runScan }: { runScan?: QuietScan }) {
  useScanWatcher(runScan);
  return null;
}

function mount(runScan?: QuietScan) {
  return render(
    <ToastProvider>
      <Watcher runScan={runScan} />
    </ToastProvider>,
  );
}

const warning = translate('zh-CN', 'scan.watcherFailed');

beforeEach(() => {
  vi.useFakeTimers();
  window.__VELMOR_IPC__ = { invoke: vi.fn() };
  useSettingsStore.setState({ scanSources: [{ kind: 'project', path: '/p' }], locale: 'zh-CN' });
  vi.mocked(configureScanWatcher).mockImplementation(async () => 1);
  vi.mocked(listenHostEvent).mockImplementation(async (_name, handler) => {
    emit = () => handler({ event: 'scan-sources-changed', payload: '/p/x' });
    return release;
  });
});
afterEach(() => {
  vi.useRealTimers();
  delete window.__VELMOR_IPC__;
});

describe('useScanWatcher', () => {
  it('configures the watcher on mount and when the sources change, rescanning only on a change', async () => {
    const runScan = vi.fn(async () => undefined);
    mount(runScan);
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(configureScanWatcher).toHaveBeenCalledTimes(1);
    expect(runScan).not.toHaveBeenCalled();
    act(() => useSettingsStore.setState({ scanSources: [{ kind: 'project', path: '/q' }] }));
    await act(() => vi.advanceTimersByTimeAsync(240));
    expect(runScan).toHaveBeenCalledWith({ silent: true, afterCurrent: true });
    expect(vi.mocked(configureScanWatcher).mock.calls.at(-1)).toEqual([[{ kind: 'project', path: '/q' }]]);
  });

  it('answers two events 100 ms apart with one rescan 240 ms after the second', async () => {
    const runScan = vi.fn(async () => undefined);
    mount(runScan);
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => emit());
    await act(() => vi.advanceTimersByTimeAsync(100));
    act(() => emit());
    await act(() => vi.advanceTimersByTimeAsync(239));
    expect(runScan).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(runScan).toHaveBeenCalledTimes(1);
  });

  it('runs exactly one more pass for events during a running rescan', async () => {
    let finish: () => void = () => undefined;
    const runScan = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    mount(runScan);
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => emit());
    await act(() => vi.advanceTimersByTimeAsync(240));
    expect(runScan).toHaveBeenCalledTimes(1);
    act(() => emit());
    await act(() => vi.advanceTimersByTimeAsync(240));
    act(() => emit());
    await act(() => vi.advanceTimersByTimeAsync(240));
    expect(runScan).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(runScan).toHaveBeenCalledTimes(2);
    await act(async () => finish());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(runScan).toHaveBeenCalledTimes(2);
  });

  it('warns once per distinct failure text and again after a success', async () => {
    vi.mocked(configureScanWatcher).mockRejectedValue('poisoned lock: another task failed inside');
    mount();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getAllByText(warning)).toHaveLength(1);
    act(() => useSettingsStore.setState({ scanSources: [] }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getAllByText(warning)).toHaveLength(1);
    vi.mocked(configureScanWatcher).mockResolvedValueOnce(0);
    act(() => useSettingsStore.setState({ scanSources: [{ kind: 'project', path: '/r' }] }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => useSettingsStore.setState({ scanSources: [{ kind: 'project', path: '/s' }] }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getAllByText(warning)).toHaveLength(2);
  });

  it('warns when the subscription fails and releases a late subscription at once', async () => {
    vi.mocked(listenHostEvent).mockRejectedValueOnce(new Error('event refused'));
    const first = mount();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getAllByText(warning)).toHaveLength(1);
    first.unmount();

    let resolve: (value: () => void) => void = () => undefined;
    vi.mocked(listenHostEvent).mockImplementationOnce(() => new Promise((r) => (resolve = r)));
    const second = mount();
    second.unmount();
    const late = vi.fn();
    await act(async () => resolve(late));
    expect(late).toHaveBeenCalledTimes(1);
  });
});
