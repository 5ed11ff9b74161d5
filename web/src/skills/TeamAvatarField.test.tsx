// The avatar field of a new space: the picked picture is processed, uploaded and handed on; every
// refusal or failure is a toast in the field's words, and the uploading mark is cleared each time.
import { act, fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { renderInEnglish } from '../../test-fixtures/skills/renderInEnglish';
import { ImageProcessingError } from './processImage';

const processAvatarImage = vi.fn();
const uploadBlobBytes = vi.fn();
vi.mock('./processImage', async (original) => ({
  ...(await original<typeof import('./processImage')>()),
  processAvatarImage: (file: File) => processAvatarImage(file),
}));
vi.mock('../cloud/blobHelpers', () => ({ uploadBlobBytes: (bytes: Uint8Array) => uploadBlobBytes(bytes) }));

const { TeamAvatarField } = await import('./TeamAvatarField');

const uploading: boolean[] = [];
const uploaded: Array<[string, string]> = [];

beforeEach(() => {
  uploading.length = 0;
  uploaded.length = 0;
  processAvatarImage.mockReset();
  uploadBlobBytes.mockReset();
  URL.createObjectURL = vi.fn(() => 'blob:app://localhost/preview');
});

function pick(file: File) {
  renderInEnglish(
    <TeamAvatarField
      previewUrl={null}
      uploading={false}
      onUploadingChange={(flag) => uploading.push(flag)}
      onUploaded={(hash, url) => uploaded.push([hash, url])}
    />,
  );
  const input = document.querySelector('.team-create-dialog__avatar-input') as HTMLInputElement;
  return act(async () => void fireEvent.change(input, { target: { files: [file] } }));
}

const png = () => new File([new Uint8Array([1, 2, 3])], 'a.png', { type: 'image/png' });

describe('TeamAvatarField', () => {
  it('uploads the processed picture and reports its digest and a preview', async () => {
    processAvatarImage.mockResolvedValue({ bytes: new Uint8Array([9]), mimeType: 'image/webp', width: 512, height: 512 });
    uploadBlobBytes.mockResolvedValue('ab'.repeat(32));
    await pick(png());
    expect(uploadBlobBytes).toHaveBeenCalledWith(new Uint8Array([9]));
    expect(uploaded).toEqual([['ab'.repeat(32), 'blob:app://localhost/preview']]);
    expect(uploading).toEqual([true, false]);
    expect(screen.getByRole('button', { name: 'Upload avatar' })).toBeTruthy();
  });

  it.each([
    ['a GIF, refused before processing', new File(['g'], 'a.gif', { type: 'image/gif' }), null, 'Please choose an image file', []],
    ['a picture too large', png(), new ImageProcessingError('source-too-large'), 'The original image must be 1MB or smaller', [true, false]],
    ['a type the decoder refuses', png(), new ImageProcessingError('unsupported-type'), 'Please choose an image file', [true, false]],
    ['a failed upload', png(), 'upload', 'Failed to upload avatar, please retry', [true, false]],
  ])('%s: a toast, nothing handed on', async (_case, file, failure, shown, marks) => {
    if (failure instanceof ImageProcessingError) processAvatarImage.mockRejectedValue(failure);
    else processAvatarImage.mockResolvedValue({ bytes: new Uint8Array([9]), mimeType: 'image/webp', width: 512, height: 512 });
    if (failure === 'upload') uploadBlobBytes.mockRejectedValue('network down');
    await pick(file);
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(uploaded).toEqual([]);
    expect(uploading).toEqual(marks);
    if (failure === null) expect(processAvatarImage).not.toHaveBeenCalled();
  });
});
