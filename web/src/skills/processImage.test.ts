// Picture normalisation with the webview's decoder and encoder stood in: what is refused before
// decoding, the sizes drawn, the quality loop and the release of the decoded picture.
import { Blob as NodeBlob } from 'node:buffer';

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { imageErrorTextKey, processAvatarImage, processSkillIconImage } from './processImage';
import type { ImageProcessingCode } from './processImage';

interface Drawn {
  surface: [number, number];
  args: number[];
}

let decoded: { width: number; height: number };
let closed = 0;
let drawn: Drawn[] = [];
let encodedSizes: number[] = [];
let encoder: (quality: number) => Blob | null;
let unreadablePixels = false;

// The encoder's result as the webview gives it, with its bytes readable.
const encoded = (size: number, type: string) => new NodeBlob([new Uint8Array(size)], { type }) as unknown as Blob;
const file = (type: string, size = 1000) => new Blob([new Uint8Array(size)], { type });

beforeEach(() => {
  closed = 0;
  drawn = [];
  encodedSizes = [];
  decoded = { width: 100, height: 100 };
  encoder = () => encoded(2000, 'image/webp');
  unreadablePixels = false;
  vi.stubGlobal(
    'createImageBitmap',
    vi.fn(async () => ({ width: decoded.width, height: decoded.height, close: () => (closed += 1) })),
  );
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    const canvas = this;
    return {
      clearRect: () => undefined,
      drawImage: (_source: unknown, ...args: number[]) => drawn.push({ surface: [canvas.width, canvas.height], args }),
      getImageData: (_x: number, _y: number, w: number, h: number) => {
        if (unreadablePixels) throw new DOMException('tainted', 'SecurityError');
        return { data: new Uint8ClampedArray(w * h * 4).fill(200) };
      },
    } as unknown as RenderingContext;
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'toBlob').mockImplementation((callback, _type, quality) => {
    const blob = encoder(quality as number);
    encodedSizes.push(blob?.size ?? -1);
    callback(blob);
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

async function codeOf(run: Promise<unknown>): Promise<ImageProcessingCode | 'ok'> {
  try {
    await run;
    return 'ok';
  } catch (failure) {
    expect((failure as Error).name).toBe('ImageProcessingError');
    return (failure as { code: ImageProcessingCode }).code;
  }
}

describe('processImage', () => {
  it('refuses a GIF before its size, and a 2 MiB PNG before decoding', async () => {
    expect(await codeOf(processSkillIconImage(file('image/gif', 5 * 1048576)))).toBe('unsupported-type');
    expect(await codeOf(processSkillIconImage(file('image/png', 2 * 1048576)))).toBe('source-too-large');
    expect(createImageBitmap).not.toHaveBeenCalled();
  });

  const sizes: Array<{ source: [number, number]; icon: [number, number] | ImageProcessingCode; avatarSource?: number[] }> = [
    { source: [2048, 1024], icon: [512, 256], avatarSource: [512, 0, 1024, 1024, 0, 0, 512, 512] },
    { source: [100, 60], icon: [100, 60], avatarSource: [20, 0, 60, 60, 0, 0, 512, 512] },
    { source: [1, 2000], icon: [1, 512] },
    { source: [4000, 1000], icon: 'dimensions-too-large' },
    { source: [1, 3000], icon: 'dimensions-too-large' },
    { source: [0, 10], icon: 'encoding-failed' },
  ];
  for (const c of sizes) {
    it(`gives a ${c.source.join(' × ')} picture ${typeof c.icon === 'string' ? c.icon : `a ${c.icon.join(' × ')} icon`}`, async () => {
      decoded = { width: c.source[0], height: c.source[1] };
      const icon = processSkillIconImage(file('image/png'));
      if (typeof c.icon === 'string') {
        expect(await codeOf(icon)).toBe(c.icon);
      } else {
        expect(await icon).toMatchObject({ mimeType: 'image/webp', width: c.icon[0], height: c.icon[1] });
        expect(drawn[0]).toEqual({ surface: c.icon, args: [0, 0, ...c.icon] });
      }
      expect(closed).toBe(1);
      if (c.avatarSource !== undefined) {
        drawn = [];
        expect(await processAvatarImage(file('image/jpeg'))).toMatchObject({ width: 512, height: 512 });
        expect(drawn[0]?.args).toEqual(c.avatarSource);
      }
    });
  }

  it('lowers the quality until the result fits and fails after nine tries', async () => {
    encoder = (quality) => encoded(quality > 0.55 ? 600000 : 400000, 'image/webp');
    const result = await processSkillIconImage(file('image/webp'));
    expect(result.bytes).toHaveLength(400000);
    expect(encodedSizes).toEqual([600000, 600000, 600000, 600000, 400000]);
    encodedSizes = [];
    encoder = () => encoded(512001, 'image/webp');
    expect(await codeOf(processSkillIconImage(file('image/webp')))).toBe('output-too-large');
    expect(encodedSizes).toHaveLength(9);
  });

  it('encodes WebP itself when the webview cannot, and fails when it cannot decode at all', async () => {
    encoder = () => encoded(10, 'image/png');
    decoded = { width: 2, height: 3 };
    const result = await processSkillIconImage(file('image/png'));
    expect(new TextDecoder().decode(result.bytes.subarray(8, 16))).toBe('WEBPVP8L');
    expect(result).toMatchObject({ mimeType: 'image/webp', width: 2, height: 3 });
    expect(encodedSizes).toHaveLength(1);
    unreadablePixels = true;
    expect(await codeOf(processSkillIconImage(file('image/png')))).toBe('encoding-failed');
    vi.mocked(createImageBitmap).mockRejectedValueOnce(new Error('bad data'));
    expect(await codeOf(processSkillIconImage(file('image/png')))).toBe('encoding-failed');
  });

  it('names the text of every code', () => {
    expect(['unsupported-type', 'source-too-large', 'dimensions-too-large', 'encoding-failed', 'output-too-large'].map((c) => imageErrorTextKey(c as ImageProcessingCode))).toEqual([
      'common.imageTypeError',
      'common.imageSourceTooLarge',
      'common.imageDimensionsTooLarge',
      'common.imageProcessFailed',
      'common.imageOutputTooLarge',
    ]);
  });
});
