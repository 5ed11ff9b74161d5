// Icon references: "blob:" and "local:" content digests, web addresses, and everything else (a
// template key such as "Icon 01" or a path inside the skill's folder).

export type IconReference =
  | { kind: 'blob'; text: string; digest: string }
  | { kind: 'local'; text: string; digest: string }
  | { kind: 'remote'; text: string; url: string }
  | { kind: 'compatibility'; text: string };

function remoteUrl(text: string): string | null {
  try {
    const url = new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

// Trimmed first; an empty or absent text is no reference.
export function parseIconReference(value: string | null | undefined): IconReference | null {
  const text = (value ?? '').trim();
  if (text === '') return null;
  if (text.startsWith('blob:') && text.length > 5) return { kind: 'blob', text, digest: text.slice(5) };
  if (text.startsWith('local:') && text.length > 6) return { kind: 'local', text, digest: text.slice(6) };
  const url = remoteUrl(text);
  if (url !== null) return { kind: 'remote', text, url };
  return { kind: 'compatibility', text };
}

export const isBlobIconReference = (value: string | null | undefined): boolean => parseIconReference(value)?.kind === 'blob';

export const isStagedIconReference = (value: string | null | undefined): boolean => parseIconReference(value)?.kind === 'local';
