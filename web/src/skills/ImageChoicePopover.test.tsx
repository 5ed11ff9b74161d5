// The picture grid: the upload tile's two states, the selected item, and the same file picked
// twice in a row uploading twice.
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { ImageChoicePopover } from './ImageChoicePopover';
import type { ImageChoicePopoverProps } from './ImageChoicePopover';

const items = [
  { key: 'blob:1', url: 'u1', label: 'Icon 01' },
  { key: 'blob:2', url: 'u2' },
];

function renderPopover(overrides: Partial<ImageChoicePopoverProps> = {}) {
  const props: ImageChoicePopoverProps = {
    title: 'Pick',
    items,
    selectedKey: 'blob:2',
    customPreviewUrl: null,
    onSelect: vi.fn(),
    onUpload: vi.fn(async () => 'blob:preview'),
    uploadLabel: 'Upload image',
    replaceLabel: 'Replace',
    accept: 'image/png,image/jpeg,image/webp',
    ...overrides,
  };
  const view = render(<ImageChoicePopover {...props} />);
  const input = view.container.querySelector('input[type="file"]') as HTMLInputElement;
  return { props, input, ...view };
}

const pick = (input: HTMLInputElement, file: File) => fireEvent.change(input, { target: { files: [file] } });

describe('ImageChoicePopover', () => {
  it('marks the selected item, names items by label or key, and selects on press', () => {
    const { props } = renderPopover();
    expect(screen.getByRole('button', { name: 'blob:2' })).toHaveProperty('ariaPressed', 'true');
    expect(screen.getByRole('button', { name: 'Icon 01' })).toHaveProperty('ariaPressed', 'false');
    fireEvent.click(screen.getByRole('button', { name: 'Icon 01' }));
    expect(props.onSelect).toHaveBeenCalledWith('blob:1');
  });

  it('uploads a picked file, shows the result as the preview, and uploads the same file again', async () => {
    const { props, input } = renderPopover();
    expect(input.accept).toBe('image/png,image/jpeg,image/webp');
    const file = new File([new Uint8Array(3)], 'a.png', { type: 'image/png' });
    pick(input, file);
    await screen.findByRole('button', { name: 'Replace' });
    expect(input.value).toBe('');
    expect(screen.getByRole('button', { name: 'blob:2' })).toHaveProperty('ariaPressed', 'false');
    pick(input, file);
    await waitFor(() => expect(props.onUpload).toHaveBeenCalledTimes(2));
    fireEvent.click(screen.getByRole('button', { name: 'blob:2' }));
    expect(screen.getByRole('button', { name: 'Upload image' })).toBeTruthy();
  });

  it('keeps the upload tile when the upload gives no picture, and disables it while uploading', async () => {
    const { input } = renderPopover({ onUpload: vi.fn(async () => null) });
    pick(input, new File([new Uint8Array(1)], 'b.png', { type: 'image/png' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Upload image' })).toBeTruthy());
    renderPopover({ uploading: true, customPreviewUrl: 'given' });
    expect((screen.getByRole('button', { name: 'Replace' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
