// Which operating system the interface runs on, from the browser's platform text.

export type Platform = 'macos' | 'windows' | 'linux' | 'unknown';

// Tested in this order, so a text naming both "Mac" and "Win" counts as macOS.
export function platformFromText(text: string): Platform {
  if (text.includes('Mac')) return 'macos';
  if (text.includes('Win')) return 'windows';
  if (text.includes('Linux')) return 'linux';
  return 'unknown';
}

export function detectPlatform(): Platform {
  return platformFromText(typeof navigator === 'undefined' ? '' : navigator.platform);
}
