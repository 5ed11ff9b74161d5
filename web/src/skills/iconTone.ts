// The placeholder tile of a skill icon: its tone (1 to 12, one per colour of the stylesheet) and
// the memory of icon addresses whose picture has already loaded once.

const toneCount = 12;

export function iconToneOf(name: string): number {
  let sum = 0;
  for (const character of name) sum += character.charCodeAt(0);
  return (sum % toneCount) + 1;
}

// Icon addresses are content addressed, so an address seen loaded once can be shown at once.
// The set is emptied before it would grow past its limit.
const decodedLimit = 512;
const decodedIconUrls = new Set<string>();

export function isIconDecoded(url: string): boolean {
  return decodedIconUrls.has(url);
}

export function rememberDecodedIcon(url: string): void {
  if (decodedIconUrls.has(url)) return;
  if (decodedIconUrls.size >= decodedLimit) decodedIconUrls.clear();
  decodedIconUrls.add(url);
}
