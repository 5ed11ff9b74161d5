// The QR code of an invitation address, drawn square into a canvas of its own: error correction
// level H (the card lays the space's badge over its middle), no quiet zone.
import QRCode from 'qrcode';

export type CanvasFactory = (width: number, height: number) => HTMLCanvasElement;

export const kInviteQrWidth = 120;

export const createDocumentCanvas: CanvasFactory = (width, height) => {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
};

// Every pixel takes the colour of the module it falls in, so module edges stay sharp at any width;
// `width` is in canvas pixels (the card asks for its own pixel ratio times 120).
export function renderInviteQr(text: string, width = kInviteQrWidth, createCanvas: CanvasFactory = createDocumentCanvas): HTMLCanvasElement {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'H' });
  const size = modules.size;
  const canvas = createCanvas(width, width);
  const context = canvas.getContext('2d');
  if (context === null) throw new Error('canvas-unavailable');
  const image = context.createImageData(width, width);
  const scale = width / size;
  for (let y = 0; y < width; y += 1) {
    const row = Math.min(size - 1, Math.floor(y / scale));
    for (let x = 0; x < width; x += 1) {
      const column = Math.min(size - 1, Math.floor(x / scale));
      const shade = modules.get(row, column) ? 0 : 255;
      const at = (y * width + x) * 4;
      image.data[at] = shade;
      image.data[at + 1] = shade;
      image.data[at + 2] = shade;
      image.data[at + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
  return canvas;
}
