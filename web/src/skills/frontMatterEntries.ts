// The "key: value" entries of a SKILL.md front matter, read the way the native side reads them:
// a block scalar ("|" or ">", with optional chomping and indentation indicators) takes the
// more-indented lines below it, and a plain or quoted value continues on more-indented lines
// that are not keys themselves. Callers decide which keys they want and how to unquote.

export interface FrontMatterEntry {
  key: string;
  // A plain or quoted value: its lines folded and trimmed, quotes still on. A block scalar: its
  // text with the line breaks its chomping leaves.
  value: string;
  block: boolean;
}

const isBlank = (line: string) => line.trim() === '';
const isBlockEnd = (line: string) => line.trim() === '---';

function indentOf(line: string): number {
  const first = line.search(/[^ ]/);
  return first < 0 ? line.length : first;
}

// A single word before the first colon, which is followed by a blank or ends the line.
function isKeyLine(line: string): boolean {
  const colon = line.indexOf(':');
  if (colon < 0) return false;
  const key = line.slice(0, colon).trim();
  if (key === '' || /[ \t]/.test(key)) return false;
  const after = line.slice(colon + 1);
  return after === '' || after.startsWith(' ') || after.startsWith('\t');
}

function isSequenceItem(line: string): boolean {
  const text = line.trim();
  return text === '-' || text.startsWith('- ');
}

const isMoreIndented = (contentLine: string) => contentLine.startsWith(' ') || contentLine.startsWith('\t');

interface BlockHeader {
  folded: boolean;
  chomping: 'clip' | 'strip' | 'keep';
  indent: number; // 0: taken from the first line that is not blank
}

function blockHeader(value: string): BlockHeader | null {
  const match = /^([|>])([-+]?)([1-9]?)([-+]?)((?:[ \t]+#.*)?)$/.exec(value);
  if (!match) return null;
  const [, kind, chompBefore, digit, chompAfter] = match;
  if (chompBefore !== '' && chompAfter !== '') return null;
  const chomp = chompBefore || chompAfter;
  return {
    folded: kind === '>',
    chomping: chomp === '-' ? 'strip' : chomp === '+' ? 'keep' : 'clip',
    indent: digit === '' ? 0 : Number(digit),
  };
}

interface Cursor {
  next: number;
}

function readBlock(lines: string[], at: Cursor, keyIndent: number, header: BlockHeader): string {
  let indent = keyIndent + header.indent;
  if (header.indent === 0) {
    for (let i = at.next; i < lines.length && !isBlockEnd(lines[i]); i += 1) {
      if (!isBlank(lines[i])) {
        indent = indentOf(lines[i]);
        break;
      }
    }
  }
  if (indent <= keyIndent) return '';
  const content: string[] = []; // blank lines as empty ones
  for (; at.next < lines.length && !isBlockEnd(lines[at.next]); at.next += 1) {
    const line = lines[at.next];
    if (isBlank(line)) content.push('');
    else if (indentOf(line) >= indent) content.push(line.slice(indent));
    else break;
  }
  let trailing = 0;
  while (content.length > 0 && content[content.length - 1] === '') {
    content.pop();
    trailing += 1;
  }
  if (content.length === 0) return '';

  let value = '';
  let breaks = 0;
  let previous: string | null = null;
  for (const line of content) {
    if (line === '') {
      breaks += 1;
      continue;
    }
    if (previous !== null) {
      breaks += 1;
      // Folding turns a single break between two lines of text into a blank and drops one of
      // several; breaks next to a more-indented line stay as they are.
      const fold = header.folded && !isMoreIndented(previous) && !isMoreIndented(line);
      value += fold ? (breaks === 1 ? ' ' : '\n'.repeat(breaks - 1)) : '\n'.repeat(breaks);
    } else {
      value += '\n'.repeat(breaks);
    }
    value += line;
    breaks = 0;
    previous = line;
  }
  if (header.chomping !== 'strip') value += '\n';
  if (header.chomping === 'keep') value += '\n'.repeat(trailing);
  return value;
}

function readFlow(first: string, lines: string[], at: Cursor, keyIndent: number): string {
  let value = first;
  let breaks = 0;
  for (let i = at.next; i < lines.length && !isBlockEnd(lines[i]); i += 1) {
    const line = lines[i];
    if (isBlank(line)) {
      breaks += 1;
      continue;
    }
    if (indentOf(line) <= keyIndent || isKeyLine(line)) break;
    if (value === '' && isSequenceItem(line)) break; // a list, not a text
    if (value !== '') value += breaks === 0 ? ' ' : '\n'.repeat(breaks);
    value += line.trim();
    breaks = 0;
    at.next = i + 1;
  }
  return value.trim();
}

// The entries of the block that opens with a first line "---" (after one byte-order mark) and
// ends at the next such line or at the end of the text, in file order.
export function readFrontMatterEntries(text: string): FrontMatterEntry[] {
  const unmarked = text.startsWith('\uFEFF') ? text.slice(1) : text;
  const lines = unmarked.split('\n').map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
  if (lines.length > 0 && lines[lines.length - 1] === '' && unmarked.endsWith('\n')) lines.pop();
  const entries: FrontMatterEntry[] = [];
  if (lines.length === 0 || !isBlockEnd(lines[0])) return entries;
  const at: Cursor = { next: 1 };
  while (at.next < lines.length) {
    const line = lines[at.next];
    at.next += 1;
    if (isBlockEnd(line)) break;
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim();
    const raw = line.slice(colon + 1).trim();
    const header = blockHeader(raw);
    const value = header ? readBlock(lines, at, indentOf(line), header) : readFlow(raw, lines, at, indentOf(line));
    entries.push({ key, value, block: header !== null });
  }
  return entries;
}
