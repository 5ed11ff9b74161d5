// Pictures the user picks or a skill names are normalised before they are stored or uploaded:
// PNG, JPEG or WebP of at most 1 MiB and 2048 × 2048 pixels in, a WebP of at most 512 pixels a
// side and 500 KiB out.
import type { TextKey } from '../i18n/dictionaries';
import { encodeWebpLossless } from './webpLossless';

export type ImageProcessingCode =
  | 'unsupported-type'
  | 'source-too-large'
  | 'dimensions-too-large'
  | 'encoding-failed'
  | 'output-too-large';

export class ImageProcessingError extends Error {
  readonly code: ImageProcessingCode;

  constructor(code: ImageProcessingCode) {
    super(code);
    this.name = 'ImageProcessingError';
    this.code = code;
  }
}

const errorTextKeys: Record<ImageProcessingCode, TextKey> = {
  'unsupported-type': 'common.imageTypeError',
  'source-too-large': 'common.imageSourceTooLarge',
  'dimensions-too-large': 'common.imageDimensionsTooLarge',
  'encoding-failed': 'common.imageProcessFailed',
  'output-too-large': 'common.imageOutputTooLarge',
};

export function imageErrorTextKey(code: ImageProcessingCode): TextKey {
  return errorTextKeys[code];
}

export type ImageProcessingMode = 'avatar' | 'skill-icon';

export interface ProcessedImage {
  bytes: Uint8Array;
  mimeType: 'image/webp';
  width: number;
  height: number;
}

export const acceptedImageTypes = ['image/png', 'image/jpeg', 'image/webp'] as const;
const kSourceLimit = 1048576;
const kSourceSideLimit = 2048;
const kOutputSide = 512;
const kOutputLimit = 512000;
const kQualities = [0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1];

interface Decoded {
  source: CanvasImageSource;
  width: number;
  height: number;
  release: () => void;
}

function decodeWithElement(file: Blob): Promise<Decoded> {
  const url = URL.createObjectURL(file);
  return new Promise<Decoded>((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ source: image, width: image.naturalWidth, height: image.naturalHeight, release: () => URL.revokeObjectURL(url) });
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new ImageProcessingError('encoding-failed'));
    };
    image.src = url;
  });
}

async function decode(file: Blob): Promise<Decoded> {
  try {
    if (typeof createImageBitmap === 'function') {
      const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
      return { source: bitmap, width: bitmap.width, height: bitmap.height, release: () => bitmap.close() };
    }
    return await decodeWithElement(file);
  } catch {
    throw new ImageProcessingError('encoding-failed');
  }
}

function encode(canvas: HTMLCanvasElement, quality: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/webp', quality));
}

function surfaceSize(mode: ImageProcessingMode, width: number, height: number): [number, number] {
  if (mode === 'avatar') return [kOutputSide, kOutputSide];
  const scale = Math.min(1, kOutputSide / Math.max(width, height));
  return [Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale))];
}

function draw(context: CanvasRenderingContext2D, mode: ImageProcessingMode, image: Decoded, width: number, height: number): void {
  context.clearRect(0, 0, width, height);
  if (mode === 'skill-icon') {
    context.drawImage(image.source, 0, 0, width, height);
    return;
  }
  // The largest centred square of the picture fills the whole surface.
  const side = Math.min(image.width, image.height);
  const x = (image.width - side) / 2;
  const y = (image.height - side) / 2;
  context.drawImage(image.source, x, y, side, side, 0, 0, width, height);
}

// A canvas that cannot write WebP (WebKitGTK answers with a PNG) hands its pixels to our own
// lossless encoder; lossless has no quality to lower, so one try decides.
function encodeLossless(canvas: HTMLCanvasElement, context: CanvasRenderingContext2D): Uint8Array {
  let pixels: Uint8ClampedArray;
  try {
    pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  } catch {
    throw new ImageProcessingError('encoding-failed');
  }
  const bytes = encodeWebpLossless(pixels, canvas.width, canvas.height);
  if (bytes.length > kOutputLimit) throw new ImageProcessingError('output-too-large');
  return bytes;
}

async function encodeWithinLimit(canvas: HTMLCanvasElement, context: CanvasRenderingContext2D): Promise<Uint8Array> {
  for (const quality of kQualities) {
    const blob = await encode(canvas, quality);
    if (blob === null) throw new ImageProcessingError('encoding-failed');
    if (blob.type !== 'image/webp') return encodeLossless(canvas, context);
    if (blob.size <= kOutputLimit) return new Uint8Array(await blob.arrayBuffer());
  }
  throw new ImageProcessingError('output-too-large');
}

// The type is checked before the size, and both before the picture is decoded.
export async function processImage(file: Blob, mode: ImageProcessingMode): Promise<ProcessedImage> {
  if (!(acceptedImageTypes as readonly string[]).includes(file.type)) throw new ImageProcessingError('unsupported-type');
  if (file.size > kSourceLimit) throw new ImageProcessingError('source-too-large');
  const image = await decode(file);
  try {
    if (!(image.width >= 1 && image.height >= 1)) throw new ImageProcessingError('encoding-failed');
    if (image.width > kSourceSideLimit || image.height > kSourceSideLimit) throw new ImageProcessingError('dimensions-too-large');
    const canvas = document.createElement('canvas');
    const [width, height] = surfaceSize(mode, image.width, image.height);
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { alpha: true }) as CanvasRenderingContext2D | null;
    if (context === null) throw new ImageProcessingError('encoding-failed');
    draw(context, mode, image, width, height);
    return { bytes: await encodeWithinLimit(canvas, context), mimeType: 'image/webp', width, height };
  } finally {
    image.release();
  }
}

export const processAvatarImage = (file: Blob): Promise<ProcessedImage> => processImage(file, 'avatar');
export const processSkillIconImage = (file: Blob): Promise<ProcessedImage> => processImage(file, 'skill-icon');
