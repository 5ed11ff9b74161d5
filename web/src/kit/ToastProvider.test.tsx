import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { translate } from '../i18n/translate';
import { FilterTabs } from './FilterTabs';
import { ToastProvider } from './ToastProvider';
import { useToast } from './toastContext';
import type { ToastApi } from './toastContext';

let api: ToastApi;
function Capture() {
  api = useToast();
  return null;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const messages = () => screen.queryAllByText(/^toast /).map((node) => node.textContent);

describe('toasts', () => {
  it('close 4,200 ms after they appear, independently of each other', () => {
    render(
      <ToastProvider>
        <Capture />
      </ToastProvider>,
    );
    let first = -1;
    act(() => {
      first = api.showToast('toast one', 'success');
    });
    act(() => vi.advanceTimersByTime(1000));
    act(() => {
      api.showToast('toast two', 'loading');
    });
    expect(first).toBe(0);
    expect(messages()).toEqual(['toast one', 'toast two']);
    act(() => vi.advanceTimersByTime(3200));
    expect(messages()).toEqual(['toast two']);
    act(() => vi.advanceTimersByTime(999));
    expect(messages()).toEqual(['toast two']);
    act(() => vi.advanceTimersByTime(1));
    expect(messages()).toEqual([]);
  });

  it('dismisses one early without touching the other', () => {
    render(
      <ToastProvider>
        <Capture />
      </ToastProvider>,
    );
    act(() => {
      const first = api.showToast('toast one');
      api.showToast('toast two', 'error');
      api.dismissToast(first);
      api.dismissToast(99);
    });
    expect(messages()).toEqual(['toast two']);
    expect(screen.getByRole('alert').textContent).toBe('toast two');
    act(() => vi.advanceTimersByTime(4200));
    expect(messages()).toEqual([]);
  });

  it('announces toasts in a named polite region', () => {
    render(<ToastProvider />);
    const region = screen.getByRole('region', { name: translate('zh-CN', 'common.notifications') });
    expect(region.getAttribute('aria-live')).toBe('polite');
  });

  it('refuses to work outside a provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Capture />)).toThrow('useToast must be used inside ToastProvider');
  });
});

describe('FilterTabs', () => {
  it('renders nothing for a single option and calls back for the current one too', () => {
    const onChange = vi.fn();
    const { container, rerender } = render(
      <FilterTabs label="Filter" value="all" options={[{ value: 'all', label: 'All' }]} onChange={onChange} />,
    );
    expect(container.innerHTML).toBe('');
    rerender(
      <FilterTabs
        label="Filter"
        value="all"
        options={[
          { value: 'all', label: 'All' },
          { value: 'local', label: 'Local' },
        ]}
        onChange={onChange}
      />,
    );
    const current = screen.getByRole('button', { name: 'All' });
    expect(current.getAttribute('aria-pressed')).toBe('true');
    act(() => current.click());
    expect(onChange).toHaveBeenCalledWith('all');
  });
});
