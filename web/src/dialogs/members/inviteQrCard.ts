// The circle's invitation card: a 360 × 500 card drawn at twice that resolution (720 × 1000
// pixels) with the inviter, the space's name, the QR code of the link with the space's badge over
// its middle, and the link's expiry.
import { colorFromSeed, initialOf } from '../../skills/avatarColors';
import { createDocumentCanvas, kInviteQrWidth, renderInviteQr } from './renderInviteQr';
import type { CanvasFactory } from './renderInviteQr';

export const kCardWidth = 360;
export const kCardHeight = 500;
export const kCardScale = 2;

export interface InviteCardContent {
  url: string;
  spaceId: string;
  spaceName: string;
  inviterName: string;
  // The invitation line with its "{name}" placeholder, in the interface language.
  inviteTemplate: string;
  // The finished expiry line.
  expiresText: string;
  fontFamily: string;
  inviterAvatar: CanvasImageSource | null;
  spaceAvatar: CanvasImageSource | null;
}

const ink = '#2e3034';
const quiet = '#7a8399';

function roundedRect(context: CanvasRenderingContext2D, x: number, y: number, width: number, height: number, radius: number): void {
  context.beginPath();
  context.moveTo(x + radius, y);
  context.arcTo(x + width, y, x + width, y + height, radius);
  context.arcTo(x + width, y + height, x, y + height, radius);
  context.arcTo(x, y + height, x, y, radius);
  context.arcTo(x, y, x + width, y, radius);
  context.closePath();
}

function drawBackground(context: CanvasRenderingContext2D): void {
  const fill = context.createLinearGradient(0, 0, 0, kCardHeight);
  fill.addColorStop(0, '#d1d9fd');
  fill.addColorStop(0.38945, '#ffffff');
  fill.addColorStop(1, '#ffffff');
  context.fillStyle = fill;
  context.fillRect(0, 0, kCardWidth, kCardHeight);
}

// Three faint concentric rings around a centre above the card's top edge.
function drawRings(context: CanvasRenderingContext2D): void {
  const side = 407.25;
  const centreX = -22.495 + side / 2;
  const centreY = -243 + side / 2;
  context.save();
  context.globalAlpha = 0.25;
  context.lineWidth = 10.5;
  context.filter = 'blur(1.5px)';
  for (const radius of [84.75, 133.5, 183.375]) {
    const stroke = context.createLinearGradient(centreX - radius, 0, centreX + radius, 0);
    stroke.addColorStop(0, 'rgba(255, 255, 255, 1)');
    stroke.addColorStop(1, 'rgba(255, 255, 255, 0.2)');
    context.strokeStyle = stroke;
    context.beginPath();
    context.arc(centreX, centreY, radius, 0, Math.PI * 2);
    context.stroke();
  }
  context.restore();
}

function drawInviter(context: CanvasRenderingContext2D, avatar: CanvasImageSource | null): void {
  context.fillStyle = '#ffffff';
  context.beginPath();
  context.arc(180, 72, 32, 0, Math.PI * 2);
  context.fill();
  if (avatar === null) return;
  context.save();
  context.beginPath();
  context.arc(180, 72, 32, 0, Math.PI * 2);
  context.clip();
  context.drawImage(avatar, 148, 40, 64, 64);
  context.restore();
}

// The invitation line: the text around the placeholder in weight 400, the inviter's name in 600,
// each run measured in its own font, 4 units apart, the whole line centred.
function drawInviteLine(context: CanvasRenderingContext2D, content: InviteCardContent): void {
  const at = content.inviteTemplate.indexOf('{name}');
  const before = at < 0 ? content.inviteTemplate : content.inviteTemplate.slice(0, at);
  const after = at < 0 ? '' : content.inviteTemplate.slice(at + '{name}'.length);
  const runs = [
    { text: before.trim(), font: `400 14px ${content.fontFamily}` },
    { text: content.inviterName, font: `600 14px ${content.fontFamily}` },
    { text: after.trim(), font: `400 14px ${content.fontFamily}` },
  ].filter((run) => run.text !== '');
  const widths = runs.map((run) => {
    context.font = run.font;
    return context.measureText(run.text).width;
  });
  const total = widths.reduce((sum, width) => sum + width, 0) + 4 * Math.max(0, runs.length - 1);
  let x = (kCardWidth - total) / 2;
  context.fillStyle = ink;
  context.textAlign = 'left';
  context.textBaseline = 'middle';
  runs.forEach((run, index) => {
    context.font = run.font;
    context.fillText(run.text, x, 123);
    x += (widths[index] as number) + 4;
  });
}

function drawCentredText(context: CanvasRenderingContext2D, text: string, font: string, colour: string, y: number): void {
  context.font = font;
  context.fillStyle = colour;
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, kCardWidth / 2, y);
}

// A white rounded square over the QR code's middle holding the space's picture, or a disc in the
// space's colour with its initial.
function drawBadge(context: CanvasRenderingContext2D, content: InviteCardContent): void {
  context.fillStyle = '#ffffff';
  roundedRect(context, 163, 307, 34, 34, 6);
  context.fill();
  context.save();
  roundedRect(context, 166, 310, 28, 28, 6);
  context.clip();
  if (content.spaceAvatar !== null) {
    context.drawImage(content.spaceAvatar, 166, 310, 28, 28);
  } else {
    context.fillStyle = colorFromSeed(content.spaceId !== '' ? content.spaceId : content.spaceName);
    context.beginPath();
    context.arc(180, 324, 14, 0, Math.PI * 2);
    context.fill();
    drawCentredText(context, initialOf(content.spaceName), `600 14px ${content.fontFamily}`, '#ffffff', 325);
  }
  context.restore();
}

export function drawInviteCard(content: InviteCardContent, createCanvas: CanvasFactory = createDocumentCanvas): HTMLCanvasElement {
  const canvas = createCanvas(kCardWidth * kCardScale, kCardHeight * kCardScale);
  const context = canvas.getContext('2d');
  if (context === null) throw new Error('canvas-unavailable');
  context.scale(kCardScale, kCardScale);
  roundedRect(context, 0, 0, kCardWidth, kCardHeight, 16);
  context.clip();
  drawBackground(context);
  drawRings(context);
  drawInviter(context, content.inviterAvatar);
  drawInviteLine(context, content);
  drawCentredText(context, content.spaceName, `500 24px ${content.fontFamily}`, ink, 204);
  const qr = renderInviteQr(content.url, kInviteQrWidth * kCardScale, createCanvas);
  context.imageSmoothingEnabled = false;
  context.drawImage(qr, 120, 264, kInviteQrWidth, kInviteQrWidth);
  context.imageSmoothingEnabled = true;
  drawBadge(context, content);
  drawCentredText(context, content.expiresText, `400 12px ${content.fontFamily}`, quiet, 478);
  return canvas;
}

// The month name and day of the link's expiry in the interface language.
export function formatQrExpiry(expiresAt: string, locale: string): string {
  const date = new Date(expiresAt);
  if (Number.isNaN(date.getTime())) return expiresAt;
  return new Intl.DateTimeFormat(locale, { month: 'long', day: 'numeric' }).format(date);
}
