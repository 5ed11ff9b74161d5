// The add dialog as the user meets it: tabs, cards that open their preview, an add button that
// never opens the preview, added and version-less items, and the status line without items.
import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import type { CloudSkill, CloudSkillVersion } from '../../cloud/records';
import { AddSkillDialog, type AddSkillDialogProps } from './AddSkillDialog';
import type { AddSkillItem } from './addSkillItems';

const item = (id: string, fields: Partial<AddSkillItem> = {}, skill: Partial<CloudSkill> = {}): AddSkillItem => ({
  skill: { id, name: id, description: '', icon: null, tags: [], updatedAt: '', ...skill } as CloudSkill,
  latestVersion: { id: `v-${id}`, manifest: { rootPath: '', files: [] } } as unknown as CloudSkillVersion,
  installations: [],
  workspaceId: 'p',
  installed: false,
  ...fields,
});

const labels = {
  title: 'Add Skill', tabsLabel: 'Spaces', loading: 'Loading Skills…', empty: 'No Skills in this space yet',
  add: 'Add to this device', added: 'Added to this device', versionUnavailable: 'No version is available to add yet', retry: 'Retry',
};

function renderDialog(overrides: Partial<AddSkillDialogProps> = {}) {
  const props: AddSkillDialogProps = {
    open: true, tabs: [{ id: 'p', label: 'Personal Space' }, { id: 't', label: 'Design' }], activeTabId: 'p', items: [], loading: false,
    busySkillId: null, labels, onTabChange: vi.fn(), onAdd: vi.fn(), onOpenDetail: vi.fn(), onClose: vi.fn(), ...overrides,
  };
  renderInEnglish(<AddSkillDialog {...props} />);
  return { props, dialog: screen.getByRole('dialog', { name: 'Add Skill' }) };
}

const isDisabled = (element: HTMLElement) => (element as HTMLButtonElement).disabled;

describe('add skill dialog', () => {
  it('marks the active tab and passes a press on another one', () => {
    const { props, dialog } = renderDialog();
    const tabs = within(dialog).getByRole('group', { name: 'Spaces' });
    expect(within(tabs).getByRole('button', { name: 'Personal Space' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(within(tabs).getByRole('button', { name: 'Design' }));
    expect(props.onTabChange).toHaveBeenCalledWith('t');
  });

  it('adds with the add button without opening the preview, and opens the preview from the card', () => {
    const notes = item('Notes', {}, { description: 'Keeps notes', tags: ['writing', 'research', 'design', 'education'] });
    const { props, dialog } = renderDialog({ items: [notes] });
    const card = within(dialog).getByRole('article');
    expect(card.textContent).toContain('Keeps notes');
    expect(card.textContent).toContain('+2');
    fireEvent.click(within(card).getByRole('button', { name: 'Add to this device' }));
    expect(props.onAdd).toHaveBeenCalledWith(notes);
    expect(props.onOpenDetail).not.toHaveBeenCalled();
    fireEvent.click(within(card).getByRole('button', { name: 'Notes' }));
    expect(props.onOpenDetail).toHaveBeenCalledWith(notes);
  });

  it.each([
    { name: 'added', fields: { installed: true }, want: { button: null, check: true } },
    { name: 'without a version', fields: { latestVersion: null }, want: { button: 'No version is available to add yet', check: false } },
    { name: 'busy', fields: {}, busy: true, want: { button: 'Add to this device', check: false } },
  ])('an item $name cannot be added', ({ fields, busy, want }) => {
    const { props, dialog } = renderDialog({ items: [item('Notes', fields)], busySkillId: busy ? 'Notes' : null });
    const card = within(dialog).getByRole('article');
    expect(within(card).queryByRole('img', { name: 'Added to this device' }) !== null).toBe(want.check);
    if (want.button !== null) {
      const button = within(card).getByRole('button', { name: want.button });
      expect(isDisabled(button)).toBe(true);
      fireEvent.click(button);
    }
    expect(props.onAdd).not.toHaveBeenCalled();
    fireEvent.click(within(card).getByRole('button', { name: 'Notes' }));
    expect(props.onOpenDetail).toHaveBeenCalledOnce();
  });

  it('shows a failed load with its retry instead of the list or a status line', () => {
    const onRetry = vi.fn();
    const { dialog } = renderDialog({ failure: 'Service unavailable', onRetry });
    const alert = within(dialog).getByRole('alert');
    expect(alert.textContent).toContain('Service unavailable');
    expect(within(dialog).queryByRole('status')).toBeNull();
    fireEvent.click(within(alert).getByRole('button', { name: 'Retry' }));
    expect(onRetry).toHaveBeenCalledOnce();
  });

  it.each([
    { loading: true, want: 'Loading Skills…' },
    { loading: false, want: 'No Skills in this space yet' },
  ])('without items shows "$want" as a status', ({ loading, want }) => {
    const { dialog } = renderDialog({ loading });
    expect(within(dialog).getByRole('status').textContent).toBe(want);
  });
});
