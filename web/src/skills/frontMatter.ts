// The front matter of a Markdown document: the lines between a first line "---" and the next
// line "---". Pages show the body; a file preview also lists the front matter's lines.

export interface FrontMatterSplit {
  lines: string[];
  body: string;
}

// Null when the text has no closed front matter.
function split(text: string): FrontMatterSplit | null {
  const lines = text.split(/\r?\n/);
  if (lines[0]?.trim() !== '---') return null;
  const end = lines.findIndex((line, index) => index > 0 && line.trim() === '---');
  if (end < 0) return null;
  return {
    lines: lines.slice(1, end).filter((line) => line.trim() !== ''),
    body: lines.slice(end + 1).join('\n'),
  };
}

const unmarked = (text: string) => (text.startsWith('\uFEFF') ? text.slice(1) : text);

// One leading byte-order mark is dropped first; a text without front matter keeps it.
export function splitFrontMatter(text: string): FrontMatterSplit {
  return split(unmarked(text)) ?? { lines: [], body: text };
}

export function stripFrontMatter(text: string): string {
  return split(unmarked(text))?.body ?? text;
}
