// @vitest-environment node
import { createCanvas } from '@napi-rs/canvas';
import jsQR from 'jsqr';
import { PNG } from 'pngjs';
import { describe, expect, it } from 'vitest';

import { colorFromSeed } from '../../skills/avatarColors';
import { drawInviteCard, formatQrExpiry } from './inviteQrCard';
import type { InviteCardContent } from './inviteQrCard';
import type { CanvasFactory } from './renderInviteQr';

const nodeCanvas: CanvasFactory = (width, height) => createCanvas(width, height) as unknown as HTMLCanvasElement;

function content(overrides: Partial<InviteCardContent> = {}): InviteCardContent {
  return {
    url: 'https://127.0.0.1:43817/invite/k3Jd9_a8QmZr0vXy',
    spaceId: 'a1b2c3d4-0000-4000-8000-00000000c1c1',
    spaceName: 'Readers Circle',
    inviterName: 'Ada',
    inviteTemplate: '{name} invites you to join',
    expiresText: 'This QR code is valid until December 24',
    fontFamily: 'sans-serif',
    inviterAvatar: null,
    spaceAvatar: null,
    ...overrides,
  };
}

// The card as the saved file holds it: encoded to PNG and read back.
function pngOf(card: HTMLCanvasElement): PNG {
  const bytes = (card as unknown as { toBuffer: (type: 'image/png') => Buffer }).toBuffer('image/png');
  return PNG.sync.read(bytes);
}

function pixel(png: PNG, x: number, y: number): [number, number, number] {
  const at = (y * png.width + x) * 4;
  return [png.data[at] as number, png.data[at + 1] as number, png.data[at + 2] as number];
}

function hslToRgb(hsl: string): [number, number, number] {
  const [h, s, l] = (hsl.match(/[\d.]+/g) as string[]).map(Number) as [number, number, number];
  const a = (s / 100) * Math.min(l / 100, 1 - l / 100);
  const f = (n: number) => {
    const k = (n + h / 30) % 12;
    return Math.round(255 * (l / 100 - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return [f(0), f(8), f(4)];
}

describe('drawInviteCard', () => {
  it('gives a 720 × 1000 PNG whose QR code reads back as the invitation address', () => {
    for (const url of [content().url, `https://cloud.example.test/invite/${'x'.repeat(90)}`]) {
      const png = pngOf(drawInviteCard(content({ url }), nodeCanvas));
      expect([png.width, png.height]).toEqual([720, 1000]);
      const code = jsQR(new Uint8ClampedArray(png.data), png.width, png.height);
      expect(code?.data).toBe(url);
    }
  });

  it('puts the badge of a space without picture in its own colour over the middle of the code', () => {
    const png = pngOf(drawInviteCard(content(), nodeCanvas));
    const expected = hslToRgb(colorFromSeed(content().spaceId));
    // Inside the disc but off the initial; the white frame of the badge around it.
    const inDisc = pixel(png, 2 * 180 - 20, 2 * 324 - 14);
    inDisc.forEach((channel, index) => expect(Math.abs(channel - (expected[index] as number))).toBeLessThan(4));
    expect(pixel(png, 2 * 164, 2 * 324)).toEqual([255, 255, 255]);
  });

  it('rounds the corners off: outside the rounded card nothing is drawn', () => {
    const png = pngOf(drawInviteCard(content(), nodeCanvas));
    expect(png.data[3]).toBe(0);
    expect(png.data[(500 * 720 + 360) * 4 + 3]).toBe(255);
  });
});

describe('formatQrExpiry', () => {
  it('names the month and day in the interface language', () => {
    expect(formatQrExpiry('2026-12-24T10:00:00', 'en-US')).toBe('December 24');
    expect(formatQrExpiry('2026-12-24T10:00:00', 'zh-CN')).toBe('12月24日');
  });
});
