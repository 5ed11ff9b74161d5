import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { placeActionsMenu, SkillActionsMenu } from './SkillActionsMenu';

describe('placeActionsMenu', () => {
  const menu = { width: 200, height: 120 };
  it.each([
    ['below, right-aligned', { top: 100, bottom: 130, left: 400, right: 430 }, { top: 134, left: 230 }],
    ['above when it would come within 8 px of the bottom', { top: 560, bottom: 590, left: 400, right: 430 }, { top: 436, left: 230 }],
    ['left-aligned when right alignment leaves the window', { top: 100, bottom: 130, left: 20, right: 50 }, { top: 134, left: 20 }],
  ])('%s', (_, trigger, expected) => {
    expect(placeActionsMenu(trigger, menu, { height: 720 })).toEqual(expected);
  });
});

describe('SkillActionsMenu', () => {
  function renderMenu() {
    const selected: string[] = [];
    const items = ['Share', 'Rename', 'Disabled', 'Remove'].map((label) => ({
      key: label,
      label,
      disabled: label === 'Disabled',
      onSelect: () => selected.push(label),
    }));
    render(<SkillActionsMenu label="More actions" items={items} />);
    return { selected, trigger: screen.getByRole('button', { name: 'More actions' }) };
  }
  const focused = () => (document.activeElement as HTMLElement | null)?.textContent;

  it('opens on the first entry and moves with the arrows, Home and End past disabled entries', () => {
    const { trigger } = renderMenu();
    fireEvent.click(trigger);
    const menu = screen.getByRole('menu', { name: 'More actions' });
    expect(focused()).toBe('Share');
    for (const [key, expected] of [
      ['ArrowDown', 'Rename'],
      ['ArrowDown', 'Remove'],
      ['ArrowDown', 'Share'],
      ['ArrowUp', 'Remove'],
      ['Home', 'Share'],
      ['End', 'Remove'],
    ]) {
      fireEvent.keyDown(menu, { key });
      expect(focused(), key).toBe(expected);
    }
  });

  it('runs the chosen entry once, closes and gives focus back to the trigger; Tab just closes', () => {
    const { selected, trigger } = renderMenu();
    fireEvent.click(trigger);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename' }));
    expect(selected).toEqual(['Rename']);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(trigger);

    fireEvent.click(trigger);
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'Tab' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(selected).toEqual(['Rename']);
  });

  it('closes on Escape without running anything', () => {
    const { selected, trigger } = renderMenu();
    fireEvent.click(trigger);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(selected).toEqual([]);
  });
});
