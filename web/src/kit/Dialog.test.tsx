import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { translate } from '../i18n/translate';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { PromptDialog } from './PromptDialog';

const closeLabel = translate('zh-CN', 'common.closeDialog');

function FormDialog({ onClose = vi.fn(), closeOnEscape = true }: { onClose?: () => void; closeOnEscape?: boolean }) {
  return (
    <Dialog
      open
      title="Edit"
      description="Change the name"
      onClose={onClose}
      closeOnEscape={closeOnEscape}
      actions={
        <>
          <Button>Cancel</Button>
          <Button variant="primary">Save</Button>
        </>
      }
    >
      <input aria-label="Name" />
    </Dialog>
  );
}

describe('Dialog', () => {
  it('is a labelled modal dialog that puts focus on its close button', () => {
    render(<FormDialog />);
    const dialog = screen.getByRole('dialog', { name: 'Edit' });
    expect(dialog).toHaveProperty('ariaModal', 'true');
    expect(dialog.getAttribute('aria-describedby')).not.toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: closeLabel }));
  });

  it('keeps Tab inside the panel in both directions', async () => {
    const user = userEvent.setup();
    render(<FormDialog />);
    const close = screen.getByRole('button', { name: closeLabel });
    const save = screen.getByRole('button', { name: 'Save' });
    save.focus();
    await user.tab();
    expect(document.activeElement).toBe(close);
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(save);
  });

  it('keeps focus on the panel when nothing inside can take it', () => {
    render(
      <Dialog open title="Busy" bare onClose={vi.fn()}>
        <button type="button" disabled>
          Wait
        </button>
      </Dialog>,
    );
    const panel = screen.getByRole('dialog', { name: 'Busy' });
    expect(document.activeElement).toBe(panel);
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(panel);
  });

  it('closes on Escape and on a press on the backdrop only', () => {
    const onClose = vi.fn();
    render(<FormDialog onClose={onClose} />);
    fireEvent.mouseDown(screen.getByRole('textbox', { name: 'Name' }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('ignores Escape when asked to, but not the backdrop', () => {
    const onClose = vi.fn();
    render(<FormDialog onClose={onClose} closeOnEscape={false} />);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('returns focus to the opener when it closes', async () => {
    const user = userEvent.setup();
    function Screen() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <Button onClick={() => setOpen(true)}>Open</Button>
          <Dialog open={open} title="Details" onClose={() => setOpen(false)} />
        </>
      );
    }
    render(<Screen />);
    const opener = screen.getByRole('button', { name: 'Open' });
    await user.click(opener);
    expect(screen.getByRole('dialog', { name: 'Details' })).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('closes only the topmost of two open dialogs on Escape', async () => {
    const user = userEvent.setup();
    const outerClose = vi.fn();
    function Screen() {
      const [confirming, setConfirming] = useState(false);
      return (
        <Dialog open title="Outer" onClose={outerClose}>
          <Button onClick={() => setConfirming(true)}>Remove</Button>
          <PromptDialog
            open={confirming}
            title="Sure?"
            cancelLabel="No"
            confirmLabel="Yes"
            onClose={() => setConfirming(false)}
            onConfirm={vi.fn()}
          />
        </Dialog>
      );
    }
    render(<Screen />);
    await user.click(screen.getByRole('button', { name: 'Remove' }));
    expect(screen.getByRole('dialog', { name: 'Sure?' })).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Sure?' })).toBeNull();
    expect(outerClose).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(outerClose).toHaveBeenCalledTimes(1);
  });
});

describe('Dialog focus steps when closeOnEscape changes', () => {
  function Busy({ onClose, stacked = false }: { onClose: () => void; stacked?: boolean }) {
    const [busy, setBusy] = useState(false);
    return (
      <>
        <button type="button" onClick={() => setBusy((b) => !b)}>
          toggle
        </button>
        <Dialog open title="Upload" onClose={onClose} closeOnEscape={!busy}>
          <button type="button">Inside</button>
          <button type="button" onClick={() => setBusy((b) => !b)}>
            Work
          </button>
        </Dialog>
        {stacked && (
          <Dialog open title="Confirm" onClose={vi.fn()}>
            <button type="button">Sure</button>
          </Dialog>
        )}
      </>
    );
  }

  it('runs them again: focus comes back to the first element and Escape follows the new value', () => {
    const onClose = vi.fn();
    render(<Busy onClose={onClose} />);
    const work = screen.getByRole('button', { name: 'Work' });
    work.focus();
    fireEvent.click(work); // busy: Escape off
    expect(document.activeElement).toBe(screen.getByRole('button', { name: closeLabel }));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Work' })); // idle again: Escape on
    expect(document.activeElement).toBe(screen.getByRole('button', { name: closeLabel }));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('keeps a dialog under another one from taking focus or the top place', () => {
    const onClose = vi.fn();
    render(<Busy onClose={onClose} stacked />);
    const sure = screen.getByRole('button', { name: 'Sure' });
    sure.focus();
    act(() => {
      (screen.getAllByRole('button', { name: 'Work' })[0] as HTMLElement).click();
    });
    expect(document.activeElement).toBe(sure);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('PromptDialog', () => {
  it('while busy: Escape, backdrop and close do nothing, cancel is disabled, confirm shows progress', () => {
    const onClose = vi.fn();
    const onConfirm = vi.fn();
    render(
      <PromptDialog open busy title="Delete?" cancelLabel="Cancel" confirmLabel="Delete" confirmVariant="danger" onClose={onClose} onConfirm={onConfirm} />,
    );
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement as HTMLElement);
    fireEvent.click(screen.getByRole('button', { name: closeLabel }));
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
    const confirm = screen.getByRole('button', { name: 'Delete' }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    expect(confirm.getAttribute('aria-busy')).toBe('true');
    expect(confirm.className).toContain('ui-button--danger');
    expect(confirm.querySelector('.ui-button__progress')).not.toBeNull();
  });

  it('confirms, cancels and reports the option', async () => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    const onConfirm = vi.fn();
    const onChange = vi.fn();
    render(
      <PromptDialog
        open
        title="Upload?"
        cancelLabel="Later"
        confirmLabel="Upload"
        option={{ checked: false, onChange, label: "Don't ask again" }}
        onClose={onClose}
        onConfirm={onConfirm}
      />,
    );
    await user.click(screen.getByRole('checkbox', { name: "Don't ask again" }));
    await user.click(screen.getByRole('button', { name: 'Upload' }));
    await user.click(screen.getByRole('button', { name: 'Later' }));
    expect(onChange).toHaveBeenCalledWith(true);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('keeps confirm disabled when asked', () => {
    render(<PromptDialog open confirmDisabled title="T" cancelLabel="C" confirmLabel="OK" onClose={vi.fn()} onConfirm={vi.fn()} />);
    expect((screen.getByRole('button', { name: 'OK' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('Dialog rendering', () => {
  it('renders nothing while closed and no body row without children', () => {
    const { container, rerender } = render(<Dialog open={false} title="X" onClose={vi.fn()} />);
    expect(container.innerHTML).toBe('');
    rerender(<Dialog open title="X" onClose={vi.fn()} actions={<Button>OK</Button>} />);
    expect(document.querySelector('.ui-dialog__body')).toBeNull();
    expect(document.querySelector('.ui-dialog__actions--no-body')).not.toBeNull();
    act(() => undefined);
  });
});
