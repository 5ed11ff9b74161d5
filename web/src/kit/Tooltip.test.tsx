import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { IconButton } from './IconButton';
import { Tooltip } from './Tooltip';
import { placeTooltip } from './placeTooltip';
import { resetTooltipClock } from './tooltipClock';

beforeEach(() => {
  vi.useFakeTimers();
  resetTooltipClock();
});
afterEach(() => vi.useRealTimers());

function hover(element: Element) {
  fireEvent.pointerEnter(element, { pointerType: 'mouse' });
}

describe('Tooltip', () => {
  it('shows after 400 ms, at once for the next within 500 ms, and waits again after a pause', () => {
    render(
      <>
        <Tooltip content="First tip">
          <button type="button">A</button>
        </Tooltip>
        <Tooltip content="Second tip">
          <button type="button">B</button>
        </Tooltip>
      </>,
    );
    hover(screen.getByRole('button', { name: 'A' }));
    act(() => vi.advanceTimersByTime(399));
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole('tooltip').textContent).toBe('First tip');

    fireEvent.pointerLeave(screen.getByRole('button', { name: 'A' }));
    act(() => vi.advanceTimersByTime(80));
    hover(screen.getByRole('button', { name: 'B' }));
    expect(screen.getByRole('tooltip').textContent).toBe('Second tip');

    fireEvent.pointerLeave(screen.getByRole('button', { name: 'B' }));
    act(() => vi.advanceTimersByTime(1000));
    hover(screen.getByRole('button', { name: 'A' }));
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => vi.advanceTimersByTime(400));
    expect(screen.getByRole('tooltip')).toBeTruthy();
  });

  it('hides at once on a press and on Escape', () => {
    render(
      <Tooltip content="Tip">
        <button type="button">A</button>
      </Tooltip>,
    );
    const anchor = screen.getByRole('button', { name: 'A' });
    hover(anchor);
    act(() => vi.advanceTimersByTime(400));
    fireEvent.pointerDown(anchor);
    expect(screen.queryByRole('tooltip')).toBeNull();
    hover(anchor);
    act(() => vi.advanceTimersByTime(400));
    expect(anchor.getAttribute('aria-describedby')).toBe(screen.getByRole('tooltip').id);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('does not describe an icon button by its own label again', () => {
    render(<IconButton label="Close" icon="x" />);
    const button = screen.getByRole('button', { name: 'Close' });
    hover(button);
    act(() => vi.advanceTimersByTime(400));
    expect(screen.getByRole('tooltip').textContent).toBe('Close');
    expect(button.getAttribute('aria-describedby')).toBeNull();
  });

  it("keeps the anchor's own handler and wraps a disabled anchor", () => {
    const own = vi.fn();
    render(
      <>
        <Tooltip content="Tip">
          <button type="button" onPointerDown={own}>
            A
          </button>
        </Tooltip>
        <Tooltip content="Why">
          <button type="button" disabled>
            B
          </button>
        </Tooltip>
        <Tooltip content="">
          <button type="button">C</button>
        </Tooltip>
      </>,
    );
    fireEvent.pointerDown(screen.getByRole('button', { name: 'A' }));
    expect(own).toHaveBeenCalledTimes(1);
    const wrapper = screen.getByRole('button', { name: 'B' }).parentElement as HTMLElement;
    expect(wrapper.className).toBe('ui-tooltip-anchor');
    hover(wrapper);
    act(() => vi.advanceTimersByTime(400));
    expect(screen.getByRole('tooltip').textContent).toBe('Why');
    hover(screen.getByRole('button', { name: 'C' }));
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getAllByRole('tooltip')).toHaveLength(1);
  });
});

describe('placeTooltip', () => {
  const viewport = { width: 1000, height: 700 };
  const size = { width: 100, height: 30 };

  it('flips an anchor at the very top below it, arrow on the upper side', () => {
    const anchor = { top: 0, bottom: 32, left: 450, right: 550 };
    expect(placeTooltip(anchor, size, 'top', viewport)).toEqual({ placement: 'bottom', top: 40, left: 450, arrow: 50 });
  });

  it('clamps into the window and keeps the arrow 16 px from the ends', () => {
    const anchor = { top: 300, bottom: 328, left: 0, right: 20 };
    const position = placeTooltip(anchor, size, 'top', viewport);
    expect(position).toEqual({ placement: 'top', top: 262, left: 8, arrow: 16 });
  });

  it('places left and right around the vertical centre', () => {
    const anchor = { top: 300, bottom: 340, left: 400, right: 440 };
    expect(placeTooltip(anchor, size, 'right', viewport)).toEqual({ placement: 'right', top: 305, left: 448, arrow: 16 });
    expect(placeTooltip(anchor, size, 'left', viewport).left).toBe(292);
  });
});
