import { fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { LocaleContext } from '../i18n/localeContext';
import { Dialog } from '../kit/Dialog';
import { SkillTagPicker } from './SkillTagPicker';
import { validateTagSelection } from './skillTags';
import { pickerSelection, pressPrimary, toggleSecondary } from './tagPickerRules';

describe('tag picker rules', () => {
  const cases: { name: string; value: string[]; press: ['primary' | 'secondary', string]; want: string[] }[] = [
    { name: 'a primary on an empty list', value: [], press: ['primary', 'education'], want: ['education'] },
    { name: 'the chosen primary clears everything', value: ['ai-agent', 'tool-calling'], press: ['primary', 'ai-agent'], want: [] },
    { name: 'another primary drops the secondaries', value: ['ai-agent', 'tool-calling'], press: ['primary', 'development'], want: ['development'] },
    { name: 'checking appends after the checked ones', value: ['ai-agent', 'tool-calling'], press: ['secondary', 'agent-framework'], want: ['ai-agent', 'tool-calling', 'agent-framework'] },
    { name: 'unchecking keeps the order of the rest', value: ['ai-agent', 'task-automation', 'tool-calling', 'agent-framework'], press: ['secondary', 'tool-calling'], want: ['ai-agent', 'task-automation', 'agent-framework'] },
    { name: 'a fourth secondary is refused', value: ['ai-agent', 'task-automation', 'tool-calling', 'agent-framework'], press: ['secondary', 'memory-augmentation'], want: ['ai-agent', 'task-automation', 'tool-calling', 'agent-framework'] },
    { name: 'a list starting with a secondary sends the primary first', value: ['bug-fix', 'development'], press: ['secondary', 'code-review'], want: ['development', 'bug-fix', 'code-review'] },
    { name: 'unknown slugs are dropped', value: ['foo', 'development'], press: ['secondary', 'bug-fix'], want: ['development', 'bug-fix'] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const selection = pickerSelection(c.value);
      const [kind, slug] = c.press;
      const sent = kind === 'primary' ? pressPrimary(selection, slug) : toggleSecondary(selection, slug);
      expect(sent).toEqual(c.want);
      expect(validateTagSelection(sent)).toBeNull();
    });
  }
});

function Harness({ initial, onChange = vi.fn() }: { initial: string[]; onChange?: (tags: string[]) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <LocaleContext.Provider value="en-US">
      <SkillTagPicker
        id="tags"
        value={value}
        onChange={(tags) => {
          onChange(tags);
          setValue(tags);
        }}
        placeholder="Select tags"
        level1Title="Primary category (single)"
        level2Title="Sub-category (up to 3)"
      />
    </LocaleContext.Provider>
  );
}

function trigger(): HTMLElement {
  return document.getElementById('tags') as HTMLElement;
}

describe('SkillTagPicker', () => {
  it('shows the placeholder for an empty list and the tag names joined otherwise', () => {
    const { unmount } = render(<Harness initial={[]} />);
    expect(trigger().textContent).toBe('Select tags');
    expect(trigger().className).toContain('skill-tag-picker__trigger--empty');
    unmount();
    render(<Harness initial={['data-analysis', 'web-scraping']} />);
    expect(trigger().textContent).toBe('Data Analysis · Web Scraping');
  });

  it('disables the unchecked boxes at three secondaries and enables them again', () => {
    const onChange = vi.fn();
    render(<Harness initial={['ai-agent', 'task-automation', 'tool-calling', 'agent-framework']} onChange={onChange} />);
    fireEvent.click(trigger());
    expect(trigger()).toHaveProperty('ariaExpanded', 'true');
    const boxes = screen.getAllByRole('checkbox');
    expect(boxes).toHaveLength(8);
    expect(boxes.filter((box) => (box as HTMLInputElement).disabled)).toHaveLength(5);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Tool Calling' }));
    expect(onChange).toHaveBeenLastCalledWith(['ai-agent', 'task-automation', 'agent-framework']);
    expect(screen.getAllByRole('checkbox').filter((box) => (box as HTMLInputElement).disabled)).toHaveLength(0);
  });

  it('marks the chosen primary pressed and empties the list when it is pressed again', () => {
    const onChange = vi.fn();
    render(<Harness initial={['tool-calling', 'ai-agent']} onChange={onChange} />);
    fireEvent.click(trigger());
    const pill = screen.getByRole('button', { name: 'AI Agent' });
    expect(pill).toHaveProperty('ariaPressed', 'true');
    expect(screen.getByRole('button', { name: 'Development' })).toHaveProperty('ariaPressed', 'false');
    fireEvent.click(pill);
    expect(onChange).toHaveBeenLastCalledWith([]);
    expect(screen.queryAllByRole('checkbox')).toHaveLength(0);
  });

  it('closes on Escape without closing the dialog underneath, and returns focus to the trigger', () => {
    const onClose = vi.fn();
    render(
      <Dialog open title="Edit" onClose={onClose}>
        <Harness initial={[]} />
      </Dialog>,
    );
    fireEvent.click(trigger());
    const panel = document.querySelector('.skill-tag-picker__panel') as HTMLElement;
    expect(document.activeElement).toBe(within(panel).getByRole('button', { name: 'AI Agent' }));
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(document.querySelector('.skill-tag-picker__panel')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger());
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('closes on a press outside the trigger and the panel, not on one inside', () => {
    render(<Harness initial={[]} />);
    fireEvent.click(trigger());
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Education' }));
    expect(document.querySelector('.skill-tag-picker__panel')).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(document.querySelector('.skill-tag-picker__panel')).toBeNull();
  });
});
