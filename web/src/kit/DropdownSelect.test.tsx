import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { DropdownSelect } from './DropdownSelect';
import type { SelectOption } from './DropdownSelect';
import { placeMenu } from './menuPosition';
import { nextEnabledOption } from './nextEnabledOption';

const options: SelectOption<string>[] = [
  { value: 'one', label: 'One' },
  { value: 'two', label: 'Two', disabled: true },
  { value: 'three', label: 'Three', disabled: true },
  { value: 'four', label: 'Four', display: '4' },
];

function Field({ onChange = vi.fn(), initial = 'one' }: { onChange?: (value: string) => void; initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <DropdownSelect
      label="Number"
      value={value}
      options={options}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

const activeOption = () => document.querySelector('.ui-dropdown-select__option--active')?.textContent;

describe('DropdownSelect', () => {
  it('skips disabled options and wraps around with the arrow keys', async () => {
    const user = userEvent.setup();
    render(<Field />);
    const trigger = screen.getByRole('combobox', { name: 'Number' });
    trigger.focus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('listbox', { name: 'Number' })).toBeTruthy();
    expect(activeOption()).toBe('One');
    await user.keyboard('{ArrowDown}');
    expect(activeOption()).toBe('Four');
    await user.keyboard('{ArrowDown}');
    expect(activeOption()).toBe('One');
    await user.keyboard('{ArrowUp}');
    expect(activeOption()).toBe('Four');
    await user.keyboard('{Home}');
    expect(activeOption()).toBe('One');
    await user.keyboard('{End}');
    expect(activeOption()).toBe('Four');
  });

  it('chooses with Enter, closes and shows the display text', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field onChange={onChange} />);
    const trigger = screen.getByRole('combobox', { name: 'Number' });
    trigger.focus();
    await user.keyboard('{Enter}{End}{Enter}');
    expect(onChange).toHaveBeenCalledWith('four');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(trigger.textContent).toBe('4');
    expect(document.activeElement).toBe(trigger);
  });

  it('never chooses a disabled option by click', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field onChange={onChange} />);
    await user.click(screen.getByRole('combobox', { name: 'Number' }));
    await user.click(screen.getByRole('option', { name: 'Two' }));
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole('listbox')).toBeTruthy();
  });

  it('closes on Escape with focus back on the trigger, and on a press outside', async () => {
    const user = userEvent.setup();
    render(
      <>
        <Field />
        <button type="button">Elsewhere</button>
      </>,
    );
    const trigger = screen.getByRole('combobox', { name: 'Number' });
    await user.click(trigger);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(trigger);
    await user.click(trigger);
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Elsewhere' }));
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('opens on the first enabled option when no option has the value', async () => {
    const user = userEvent.setup();
    render(<Field initial="missing" />);
    const trigger = screen.getByRole('combobox', { name: 'Number' });
    expect(trigger.textContent).toBe('');
    await user.click(trigger);
    expect(activeOption()).toBe('One');
  });
});

describe('nextEnabledOption', () => {
  it('finds the next enabled option in either direction, or none', () => {
    expect(nextEnabledOption(options, 1, 1)).toBe(3);
    expect(nextEnabledOption(options, 2, -1)).toBe(0);
    expect(nextEnabledOption([{ disabled: true }], 0, 1)).toBe(-1);
    expect(nextEnabledOption([], 0, 1)).toBe(-1);
  });
});

describe('placeMenu', () => {
  const viewport = { width: 800, height: 600 };
  it('opens upwards near the bottom, its bottom 4 px above the trigger', () => {
    const trigger = { top: 540, bottom: 576, left: 100, right: 300 };
    const position = placeMenu(trigger, { width: 200, height: 240 }, viewport);
    expect(position.flipUp).toBe(true);
    expect(position.top + 240).toBe(trigger.top - 4);
  });

  it('opens downwards with room, and aligns right edges near the right side', () => {
    expect(placeMenu({ top: 10, bottom: 46, left: 100, right: 300 }, { width: 200, height: 100 }, viewport)).toEqual({
      top: 50,
      left: 100,
      flipUp: false,
    });
    expect(placeMenu({ top: 10, bottom: 46, left: 650, right: 790 }, { width: 200, height: 100 }, viewport).left).toBe(590);
  });
});
