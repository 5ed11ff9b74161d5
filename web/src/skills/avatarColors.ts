// Generated pictures for users and spaces without one: a colour derived from a seed text, the
// initial letter of a name, and the plain coloured tile of a user.

// The hue is a 32-bit rolling hash of the seed's UTF-16 code units; an empty seed counts as "team".
export function colorFromSeed(seed: string | null | undefined): string {
  const text = seed ? seed : 'team';
  let hash = 0;
  for (let i = 0; i < text.length; i += 1) {
    hash = (hash * 31 + text.charCodeAt(i)) % 4294967296;
  }
  return `hsl(${hash % 360} 62% 52%)`;
}

// One whole code point, upper-cased; "?" for a name that is empty after trimming.
export function initialOf(name: string | null | undefined): string {
  const trimmed = (name ?? '').trim();
  const first = trimmed.codePointAt(0);
  if (first === undefined) return '?';
  return String.fromCodePoint(first).toUpperCase();
}

// A 96 × 96 rounded square in the user's colour, without a letter.
export function userAvatarPlaceholder(userId?: string | null): string {
  const fill = colorFromSeed(userId ? userId : 'guest');
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">' +
    `<rect width="96" height="96" rx="20" ry="20" fill="${fill}"/></svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}
