// The interface's small built-in pictures (folder, computer, account, product mark), drawn as
// SVG and used as image addresses, so they work wherever a picture address is expected.
import type { Platform } from '../app/platform';

function svgUrl(body: string): string {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">${body}</svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

const windowsFolder = svgUrl(
  '<path d="M3 8a2 2 0 0 1 2-2h7l3 3h12a2 2 0 0 1 2 2v2H3z" fill="#e8a83a"/>' +
    '<path d="M3 12h26v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="#f7c948"/>',
);
const folder = svgUrl(
  '<path d="M3 9a3 3 0 0 1 3-3h6l3 3h11a3 3 0 0 1 3 3v1H3z" fill="#4f8fe8"/>' +
    '<rect x="3" y="11" width="26" height="15" rx="3" fill="#6aa8f7"/>',
);
const windowsComputer = svgUrl(
  '<rect x="3" y="5" width="26" height="17" rx="1.5" fill="#2f6fd6"/>' +
    '<rect x="5" y="7" width="22" height="13" fill="#7fb6ff"/>' +
    '<path d="M12 26h8M16 22v4" stroke="#50576b" stroke-width="2" stroke-linecap="round"/>',
);
const computer = svgUrl(
  '<rect x="4" y="6" width="24" height="15" rx="2.5" fill="#50576b"/>' +
    '<rect x="6" y="8" width="20" height="11" rx="1" fill="#c4ddff"/>' +
    '<path d="M2 24h28l-2 2H4z" fill="#7a8399"/>',
);

export const accountPictureUrl = svgUrl(
  '<circle cx="16" cy="16" r="16" fill="#abb2bf"/>' +
    '<circle cx="16" cy="13" r="5.5" fill="#f5f7fa"/>' +
    '<path d="M6.5 26.5a10 9 0 0 1 19 0A15.9 15.9 0 0 1 16 32a15.9 15.9 0 0 1-9.5-5.5z" fill="#f5f7fa"/>',
);

export const productMarkUrl = svgUrl(
  '<rect width="32" height="32" rx="8" fill="#147ffa"/>' +
    '<path d="M8 9l8 15 8-15" fill="none" stroke="#fff" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>',
);

export function folderPictureUrl(platform: Platform): string {
  return platform === 'windows' ? windowsFolder : folder;
}

export function computerPictureUrl(platform: Platform): string {
  return platform === 'windows' ? windowsComputer : computer;
}

// The personal space's picture while no personal workspace is known.
export const personalSpacePictureUrl = svgUrl(
  '<rect width="32" height="32" rx="8" fill="#ebe0ff"/>' +
    '<circle cx="16" cy="12.5" r="5" fill="#832bff"/>' +
    '<path d="M7 26a9 8 0 0 1 18 0z" fill="#832bff"/>',
);
