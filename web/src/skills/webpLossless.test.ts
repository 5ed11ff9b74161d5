// The lossless WebP encoder's parts that a decoder relies on: complete, length-limited prefix
// codes and a well-formed RIFF container. Decoding itself is checked on the real webview by the
// end-to-end icon journey.
import { describe, expect, it } from 'vitest';

import { codeLengths, encodeWebpLossless } from './webpLossless';

const kraft = (lengths: number[]) => lengths.reduce((sum, length) => sum + (length > 0 ? 2 ** -length : 0), 0);

describe('codeLengths', () => {
  it.each([
    ['no symbol', new Array(40).fill(0), 15],
    ['one symbol', [0, 0, 9, 0], 15],
    ['two symbols', [5, 0, 0, 1], 15],
    ['skewed counts past the limit', Array.from({ length: 280 }, (_, i) => 2 ** Math.min(i, 40)), 15],
    ['code length alphabet', Array.from({ length: 19 }, (_, i) => 3 ** (i % 12)), 7],
  ])('%s: a complete code within the limit', (_name, counts, limit) => {
    const lengths = codeLengths(counts, limit);
    expect(Math.max(...lengths)).toBeLessThanOrEqual(limit);
    expect(kraft(lengths)).toBe(1);
    counts.forEach((count, symbol) => count > 0 && expect(lengths[symbol]).toBeGreaterThan(0));
  });
});

describe('encodeWebpLossless', () => {
  it('writes a RIFF WebP file with a lossless chunk of the picture size', () => {
    const width = 300;
    const height = 5;
    const rgba = new Uint8Array(width * height * 4).map((_, i) => (i * 7) % 256);
    const file = encodeWebpLossless(rgba, width, height);
    const view = new DataView(file.buffer);
    const text = (from: number, to: number) => new TextDecoder().decode(file.subarray(from, to));
    expect([text(0, 4), text(8, 16)]).toEqual(['RIFF', 'WEBPVP8L']);
    expect(view.getUint32(4, true)).toBe(file.length - 8);
    expect(file.length % 2).toBe(0);
    expect(file[20]).toBe(0x2f);
    const bits = view.getUint32(21, true);
    expect([(bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1, (bits >>> 28) & 1]).toEqual([width, height, 1]);
  });
});
