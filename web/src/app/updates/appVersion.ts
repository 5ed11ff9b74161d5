// Application version texts: the normalised form of a release tag and the order of two versions
// (numbers first; a pre-release orders before the plain version; build identifiers are ignored).

interface ParsedVersion {
  numbers: [bigint, bigint, bigint];
  preRelease: string[] | null;
}

const identifiers = '[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*';
const versionPattern = new RegExp(`^v?(\\d+)\\.(\\d+)\\.(\\d+)(?:-(${identifiers}))?(?:\\+${identifiers})?$`);
const allDigits = /^\d+$/;

function parseAppVersion(text: string): ParsedVersion | null {
  const match = versionPattern.exec(text.trim());
  if (match === null) return null;
  const [, major, minor, patch, preRelease] = match as unknown as [string, string, string, string, string | undefined];
  return {
    numbers: [BigInt(major), BigInt(minor), BigInt(patch)],
    preRelease: preRelease === undefined ? null : preRelease.split('.'),
  };
}

// Null when the text is not a version.
export function normalizeAppVersion(text: string): string | null {
  const parsed = parseAppVersion(text);
  if (parsed === null) return null;
  const core = parsed.numbers.join('.');
  return parsed.preRelease === null ? core : `${core}-${parsed.preRelease.join('.')}`;
}

function sign(difference: number | bigint): -1 | 0 | 1 {
  if (difference > 0) return 1;
  return difference < 0 ? -1 : 0;
}

function compareIdentifiers(a: string, b: string): -1 | 0 | 1 {
  const aNumeric = allDigits.test(a);
  const bNumeric = allDigits.test(b);
  if (aNumeric && bNumeric) return sign(BigInt(a) - BigInt(b));
  if (aNumeric !== bNumeric) return aNumeric ? -1 : 1;
  if (a === b) return 0;
  return a < b ? -1 : 1;
}

function comparePreReleases(a: string[] | null, b: string[] | null): -1 | 0 | 1 {
  if (a === null || b === null) {
    if (a === b) return 0;
    return a === null ? 1 : -1;
  }
  for (let i = 0; i < Math.min(a.length, b.length); i += 1) {
    const order = compareIdentifiers(a[i] as string, b[i] as string);
    if (order !== 0) return order;
  }
  return sign(a.length - b.length);
}

const zero: ParsedVersion = { numbers: [0n, 0n, 0n], preRelease: null };

// 1 when `a` orders after `b`, -1 when before, 0 when equal; a text that is not a version counts
// as 0.0.0.
export function compareAppVersions(a: string, b: string): -1 | 0 | 1 {
  const left = parseAppVersion(a) ?? zero;
  const right = parseAppVersion(b) ?? zero;
  for (let i = 0; i < 3; i += 1) {
    const order = sign((left.numbers[i] as bigint) - (right.numbers[i] as bigint));
    if (order !== 0) return order;
  }
  return comparePreReleases(left.preRelease, right.preRelease);
}
