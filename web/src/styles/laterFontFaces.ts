// The text font's faces for Han characters, kana and symbols, registered once the window shows.
// Declared in the stylesheet, their hundreds of rules would be parsed and matched before the first
// frame; until they are in, such text shows in the fallback font, as it does while a face loads.
// Each face is fetched only when text needs it.
export async function registerLaterFontFaces(): Promise<void> {
  if (typeof FontFace === 'undefined' || typeof document === 'undefined' || !('fonts' in document)) return;
  const { laterFontFaces } = await import('virtual:misans-later-faces');
  for (const [family, weight, url, unicodeRange] of laterFontFaces) {
    const face = new FontFace(family, `url("${url}") format("woff2")`, {
      style: 'normal',
      weight: String(weight),
      display: 'swap',
      unicodeRange,
    });
    document.fonts.add(face);
  }
}
