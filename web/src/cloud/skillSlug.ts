// Slugs of new cloud skills: derived from the name with a content seed, and made free within a
// space.

const reservedBaseNames = new Set([
  'con',
  'prn',
  'aux',
  'nul',
  ...Array.from({ length: 10 }, (_, n) => `com${n}`),
  ...Array.from({ length: 10 }, (_, n) => `lpt${n}`),
]);

function slugify(name: string, keepDots: boolean): string {
  const outside = keepDots ? /[^a-z0-9._]+/g : /[^a-z0-9]+/g;
  return name
    .normalize('NFKD')
    .toLocaleLowerCase('en-US')
    .replace(outside, '-')
    .replace(/^[.-]+|[.-]+$/g, '');
}

// The slug keeps dots unless the part before the first dot is a reserved device name; then the
// seed's first eight characters are appended ("skill" stands in for an empty slug).
export function deriveSkillSlug(name: string, seed: string): string {
  let slug = slugify(name, true);
  if (reservedBaseNames.has(slug.split('.')[0] as string)) slug = slugify(name, false);
  return `${slug === '' ? 'skill' : slug}-${seed.slice(0, 8)}`;
}

// The candidate when no skill of the space has it; else the candidate with the seed tag, then
// that form with "-2", "-3", ...
export function freeSlug(candidate: string, seed: string, taken: ReadonlySet<string>): string {
  if (!taken.has(candidate)) return candidate;
  const suffix = `-${seed === '' ? 'new' : seed.slice(0, 8)}`;
  const tagged = candidate.endsWith(suffix) ? candidate : `${candidate}${suffix}`;
  if (!taken.has(tagged)) return tagged;
  for (let n = 2; ; n += 1) {
    const numbered = `${tagged}-${n}`;
    if (!taken.has(numbered)) return numbered;
  }
}
