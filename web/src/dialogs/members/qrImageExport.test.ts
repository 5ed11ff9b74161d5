import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/operations/dialogOperations', () => ({ saveFileDialog: vi.fn() }));
vi.mock('../../host/appCommands', () => ({ saveExportedFile: vi.fn(async () => undefined) }));
vi.mock('../../host/operations/clipboardOperations', () => ({ writeClipboardImage: vi.fn(async () => undefined) }));

import { saveExportedFile } from '../../host/appCommands';
import { writeClipboardImage } from '../../host/operations/clipboardOperations';
import { saveFileDialog } from '../../host/operations/dialogOperations';
import { copyQrImage, qrFileName, saveQrImage } from './qrImageExport';

const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
// jsdom's Blob cannot read itself back; the webview's can.
const png = Object.assign(new Blob([bytes], { type: 'image/png' }), { arrayBuffer: async () => bytes.slice().buffer });

beforeEach(() => {
  window.__VELMOR_IPC__ = { invoke: vi.fn() };
});
afterEach(() => {
  delete window.__VELMOR_IPC__;
  vi.clearAllMocks();
});

describe('saving the QR card in the desktop program', () => {
  it('offers "<space>-qrcode.png" with a PNG filter and writes the bytes to the chosen path', async () => {
    vi.mocked(saveFileDialog).mockResolvedValueOnce('/home/ada/card.png');
    await expect(saveQrImage(png, 'Readers')).resolves.toBe(true);
    expect(saveFileDialog).toHaveBeenCalledWith({ defaultPath: 'Readers-qrcode.png', filters: [{ name: 'PNG', extensions: ['png'] }] });
    expect(saveExportedFile).toHaveBeenCalledWith('/home/ada/card.png', new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
  });

  it('ends silently when the dialog is cancelled, and passes a failed write on', async () => {
    vi.mocked(saveFileDialog).mockResolvedValueOnce(null);
    await expect(saveQrImage(png, 'Readers')).resolves.toBe(false);
    expect(saveExportedFile).not.toHaveBeenCalled();
    vi.mocked(saveFileDialog).mockResolvedValueOnce('/nowhere/card.png');
    vi.mocked(saveExportedFile).mockRejectedValueOnce('导出文件写入失败');
    await expect(saveQrImage(png, 'Readers')).rejects.toBe('导出文件写入失败');
  });

  it('copies the PNG bytes as an image', async () => {
    await copyQrImage(png);
    expect(writeClipboardImage).toHaveBeenCalledWith(new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
  });
});

describe('qrFileName', () => {
  it.each([
    ['Readers', 'Readers-qrcode.png'],
    ['读书会', '读书会-qrcode.png'],
    ['A/B\\C', 'A-B-C-qrcode.png'],
  ])('%s gives %s', (name, want) => {
    expect(qrFileName(name)).toBe(want);
  });
});
