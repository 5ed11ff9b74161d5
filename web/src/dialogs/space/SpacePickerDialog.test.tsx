// The space picker: one check box per space with its name, nothing chosen at each opening,
// confirmation with the chosen spaces in list order, and no way out or through while busy.
import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import { type PickableSpace, SpacePickerDialog } from './SpacePickerDialog';

const spaces: PickableSpace[] = [
  { id: 'a', name: 'Alpha', workspaceType: 'team', avatarUrl: null },
  { id: 'b', name: 'Beta', workspaceType: 'team', avatarUrl: null },
  { id: 'c', name: 'Gamma', workspaceType: 'team', avatarUrl: null },
];

function picker(props: { open?: boolean; busy?: boolean; onConfirm?: (chosen: PickableSpace[]) => void; onClose?: () => void }) {
  return (
    <SpacePickerDialog
      open={props.open ?? true}
      teams={spaces}
      title="Pick spaces"
      description="Where to"
      confirmLabel="Go"
      cancelLabel="Back"
      busy={props.busy}
      onClose={props.onClose ?? (() => undefined)}
      onConfirm={props.onConfirm ?? (() => undefined)}
    />
  );
}

const box = (name: string) => screen.getByRole('checkbox', { name: new RegExp(name) });
const confirmButton = () => within(screen.getByRole('dialog')).getByRole('button', { name: 'Go' });

describe('SpacePickerDialog', () => {
  it('offers every space and confirms the chosen ones in list order, whatever order they were ticked in', () => {
    const onConfirm = vi.fn();
    renderInEnglish(picker({ onConfirm }));
    expect(screen.getAllByRole('checkbox')).toHaveLength(3);
    expect((confirmButton() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(box('Gamma'));
    fireEvent.click(box('Alpha'));
    fireEvent.click(box('Beta'));
    fireEvent.click(box('Beta'));
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onConfirm.mock.calls[0]?.[0].map((s: PickableSpace) => s.id)).toEqual(['a', 'c']);
  });

  it('starts with nothing chosen each time it opens', () => {
    const view = renderInEnglish(picker({}));
    fireEvent.click(box('Beta'));
    expect((box('Beta') as HTMLInputElement).checked).toBe(true);
    view.rerender(picker({ open: false }));
    expect(screen.queryByRole('dialog')).toBeNull();
    view.rerender(picker({ open: true }));
    expect(screen.getAllByRole('checkbox').map((b) => (b as HTMLInputElement).checked)).toEqual([false, false, false]);
  });

  it('while busy, neither the choice nor Escape nor cancel can change anything', () => {
    const onClose = vi.fn();
    const view = renderInEnglish(picker({ onClose }));
    fireEvent.click(box('Alpha'));
    view.rerender(picker({ busy: true, onClose }));
    expect(screen.getAllByRole('checkbox').every((b) => (b as HTMLInputElement).disabled)).toBe(true);
    expect((within(screen.getByRole('dialog')).getByRole('button', { name: 'Back' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});
