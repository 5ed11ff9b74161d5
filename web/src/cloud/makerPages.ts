// The maker's terms and privacy pages on its web host: the build's VITE_VELMOR_WEB_HOST, else the
// web and API host the build names first.
import { parseApiBaseUrls } from './apiBaseUrls';

declare const __VELMOR_API_BASES__: string;

const webHost =
  parseApiBaseUrls(
    import.meta.env.VITE_VELMOR_WEB_HOST as string | undefined,
    typeof __VELMOR_API_BASES__ === 'string' ? __VELMOR_API_BASES__ : '',
  )[0] ?? '';

// Empty when the build names no host.
export const termsPageUrl = webHost === '' ? '' : `${webHost}/terms`;
export const privacyPageUrl = webHost === '' ? '' : `${webHost}/privacy`;
