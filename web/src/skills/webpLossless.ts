// A small lossless WebP (VP8L) encoder for webviews whose canvas cannot write WebP (WebKitGTK
// answers a request for "image/webp" with a PNG). It uses the subtract-green and one gradient
// predictor transform and literal prefix codes; no back-references and no colour cache. The
// result is a complete RIFF file that every WebP decoder reads.

class BitWriter {
  private bytes = new Uint8Array(1 << 16);
  private length = 0;
  private accumulator = 0;
  private used = 0;

  put(value: number, bits: number): void {
    for (let done = 0; done < bits; ) {
      const take = Math.min(bits - done, 8);
      this.accumulator |= ((value >>> done) & ((1 << take) - 1)) << this.used;
      this.used += take;
      done += take;
      while (this.used >= 8) {
        this.push(this.accumulator & 0xff);
        this.accumulator >>>= 8;
        this.used -= 8;
      }
    }
  }

  finish(): Uint8Array {
    if (this.used > 0) this.push(this.accumulator & 0xff);
    this.accumulator = 0;
    this.used = 0;
    return this.bytes.slice(0, this.length);
  }

  private push(byte: number): void {
    if (this.length === this.bytes.length) {
      const grown = new Uint8Array(this.bytes.length * 2);
      grown.set(this.bytes);
      this.bytes = grown;
    }
    this.bytes[this.length] = byte;
    this.length += 1;
  }
}

// Huffman code lengths of the counts, at most `limit` bits. Every code has at least two symbols,
// so the tree is always complete; counts are flattened until the limit holds.
export function codeLengths(counts: readonly number[], limit: number): number[] {
  const weights = [...counts];
  const used = weights.filter((count) => count > 0).length;
  if (used === 0) weights.splice(0, 2, 1, 1);
  else if (used === 1) weights[weights.findIndex((count) => count === 0)] = 1;
  for (let floor = 1; ; floor *= 2) {
    const lengths = huffmanLengths(weights.map((count) => (count === 0 ? 0 : Math.max(count, floor))));
    if (Math.max(...lengths) <= limit) return lengths;
  }
}

function huffmanLengths(weights: readonly number[]): number[] {
  interface Node {
    weight: number;
    symbol: number;
    children: [Node, Node] | null;
  }
  const queue: Node[] = weights.flatMap((weight, symbol) => (weight > 0 ? [{ weight, symbol, children: null }] : []));
  queue.sort((a, b) => a.weight - b.weight || a.symbol - b.symbol);
  while (queue.length > 1) {
    const a = queue.shift() as Node;
    const b = queue.shift() as Node;
    const merged: Node = { weight: a.weight + b.weight, symbol: -1, children: [a, b] };
    let at = 0;
    while (at < queue.length && (queue[at] as Node).weight <= merged.weight) at += 1;
    queue.splice(at, 0, merged);
  }
  const lengths = weights.map(() => 0);
  const walk = (node: Node, depth: number) => {
    if (node.children === null) lengths[node.symbol] = depth;
    else node.children.forEach((child) => walk(child, depth + 1));
  };
  if (queue[0]) walk(queue[0], 0);
  return lengths;
}

// Canonical codes, bit-reversed for writing least significant bit first.
function canonicalCodes(lengths: readonly number[]): number[] {
  const maxLength = Math.max(...lengths);
  const perLength = new Array<number>(maxLength + 1).fill(0);
  lengths.forEach((length) => length > 0 && (perLength[length] = (perLength[length] as number) + 1));
  const next = new Array<number>(maxLength + 1).fill(0);
  let code = 0;
  for (let bits = 1; bits <= maxLength; bits += 1) {
    next[bits] = code;
    code = (code + (perLength[bits] as number)) << 1;
  }
  return lengths.map((length) => {
    if (length === 0) return 0;
    const value = next[length] as number;
    next[length] = value + 1;
    let reversed = 0;
    for (let i = 0; i < length; i += 1) reversed |= ((value >>> i) & 1) << (length - 1 - i);
    return reversed;
  });
}

interface PrefixCode {
  lengths: number[];
  codes: number[];
}

const codeLengthOrder = [17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15];

// Writes the prefix code of one alphabet and returns it for writing symbols.
function writePrefixCode(writer: BitWriter, counts: readonly number[]): PrefixCode {
  const used = counts.flatMap((count, symbol) => (count > 0 ? [symbol] : []));
  if (used.length <= 1 && (used[0] ?? 0) < 256) {
    // A simple code of one symbol: its symbols take no bits at all.
    const symbol = used[0] ?? 0;
    writer.put(1, 1);
    writer.put(0, 1);
    if (symbol < 2) {
      writer.put(0, 1);
      writer.put(symbol, 1);
    } else {
      writer.put(1, 1);
      writer.put(symbol, 8);
    }
    return { lengths: counts.map(() => 0), codes: counts.map(() => 0) };
  }
  const lengths = codeLengths(counts, 15);
  const lengthCounts = new Array<number>(19).fill(0);
  lengths.forEach((length) => (lengthCounts[length] = (lengthCounts[length] as number) + 1));
  const lengthLengths = codeLengths(lengthCounts, 7);
  const lengthCodes = canonicalCodes(lengthLengths);
  let written = 19;
  while (written > 4 && lengthLengths[codeLengthOrder[written - 1] as number] === 0) written -= 1;
  writer.put(0, 1);
  writer.put(written - 4, 4);
  for (let i = 0; i < written; i += 1) writer.put(lengthLengths[codeLengthOrder[i] as number] as number, 3);
  writer.put(0, 1);
  for (const length of lengths) writer.put(lengthCodes[length] as number, lengthLengths[length] as number);
  return { lengths, codes: canonicalCodes(lengths) };
}

// One entropy-coded image of ARGB values: five prefix codes, then every pixel as literals.
function writeImageData(writer: BitWriter, argb: Uint32Array, main: boolean): void {
  writer.put(0, 1);
  if (main) writer.put(0, 1);
  const green = new Array<number>(256 + 24).fill(0);
  const red = new Array<number>(256).fill(0);
  const blue = new Array<number>(256).fill(0);
  const alpha = new Array<number>(256).fill(0);
  for (const pixel of argb) {
    green[(pixel >>> 8) & 0xff] = (green[(pixel >>> 8) & 0xff] as number) + 1;
    red[(pixel >>> 16) & 0xff] = (red[(pixel >>> 16) & 0xff] as number) + 1;
    blue[pixel & 0xff] = (blue[pixel & 0xff] as number) + 1;
    alpha[pixel >>> 24] = (alpha[pixel >>> 24] as number) + 1;
  }
  const codes = [green, red, blue, alpha].map((counts) => writePrefixCode(writer, counts));
  writePrefixCode(writer, new Array<number>(40).fill(0));
  const [g, r, b, a] = codes as [PrefixCode, PrefixCode, PrefixCode, PrefixCode];
  for (const pixel of argb) {
    const gv = (pixel >>> 8) & 0xff;
    const rv = (pixel >>> 16) & 0xff;
    const bv = pixel & 0xff;
    const av = pixel >>> 24;
    writer.put(g.codes[gv] as number, g.lengths[gv] as number);
    writer.put(r.codes[rv] as number, r.lengths[rv] as number);
    writer.put(b.codes[bv] as number, b.lengths[bv] as number);
    writer.put(a.codes[av] as number, a.lengths[av] as number);
  }
}

const gradientMode = 12;
const predictorBits = 9;

function clamp(value: number): number {
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

// Residuals of the gradient predictor (clamp(left + top - top left) per channel), with the first
// pixel predicted as opaque black, the first row from the left and the first column from above.
function residuals(argb: Uint32Array, width: number, height: number): Uint32Array {
  const out = new Uint32Array(argb.length);
  const channel = (pixel: number, shift: number) => (pixel >>> shift) & 0xff;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const index = y * width + x;
      const pixel = argb[index] as number;
      let predicted: number;
      if (x === 0 && y === 0) predicted = 0xff000000;
      else if (y === 0) predicted = argb[index - 1] as number;
      else if (x === 0) predicted = argb[index - width] as number;
      else {
        const left = argb[index - 1] as number;
        const top = argb[index - width] as number;
        const topLeft = argb[index - width - 1] as number;
        predicted = 0;
        for (const shift of [0, 8, 16, 24]) {
          predicted |= clamp(channel(left, shift) + channel(top, shift) - channel(topLeft, shift)) << shift;
        }
        predicted >>>= 0;
      }
      let residual = 0;
      for (const shift of [0, 8, 16, 24]) residual |= ((channel(pixel, shift) - channel(predicted, shift)) & 0xff) << shift;
      out[index] = residual >>> 0;
    }
  }
  return out;
}

// RGBA bytes (as a canvas gives them) of a picture of at most 16384 pixels a side.
export function encodeWebpLossless(rgba: Uint8Array | Uint8ClampedArray, width: number, height: number): Uint8Array {
  const argb = new Uint32Array(width * height);
  let hasAlpha = false;
  for (let i = 0; i < argb.length; i += 1) {
    const r = rgba[i * 4] as number;
    const g = rgba[i * 4 + 1] as number;
    const b = rgba[i * 4 + 2] as number;
    const a = rgba[i * 4 + 3] as number;
    if (a !== 255) hasAlpha = true;
    // Subtract green: red and blue are stored as their difference to green.
    argb[i] = ((a << 24) | (((r - g) & 0xff) << 16) | (g << 8) | ((b - g) & 0xff)) >>> 0;
  }
  const writer = new BitWriter();
  writer.put(0x2f, 8);
  writer.put(width - 1, 14);
  writer.put(height - 1, 14);
  writer.put(hasAlpha ? 1 : 0, 1);
  writer.put(0, 3);
  writer.put(1, 1);
  writer.put(2, 2);
  writer.put(1, 1);
  writer.put(0, 2);
  writer.put(predictorBits - 2, 3);
  const blocks = Math.ceil(width / (1 << predictorBits)) * Math.ceil(height / (1 << predictorBits));
  writeImageData(writer, new Uint32Array(blocks).fill((0xff000000 | (gradientMode << 8)) >>> 0), false);
  writer.put(0, 1);
  writeImageData(writer, residuals(argb, width, height), true);
  const stream = writer.finish();

  const padded = stream.length + (stream.length % 2);
  const file = new Uint8Array(20 + padded);
  const view = new DataView(file.buffer);
  file.set([0x52, 0x49, 0x46, 0x46], 0);
  view.setUint32(4, 12 + padded, true);
  file.set([0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c], 8);
  view.setUint32(16, stream.length, true);
  file.set(stream, 20);
  return file;
}
