// The text shown to the user for a failure: secrets and local paths never reach the screen, and
// network, desktop-only and time-out failures read as fixed, translated texts.
import type { TextKey } from '../i18n/dictionaries';
import { translate } from '../i18n/translate';

export type Translate = (key: TextKey) => string;

const sensitiveWords =
  /\b(?:api[_\- ]?key|access[_\- ]?token|refresh[_\- ]?token|secret[_\- ]?key|password|bearer)\b/i;
const sensitiveFragments = ['private key', '私钥', '密钥', 'file://'];
const systemFolderPath = /(?:^|[\s("'`])\/(?:users|home|tmp|private|var|etc|opt|volumes)\//i;
const drivePath = /\b[a-z]:[\\/]\S/i;
const abortMessage =
  /fetch is aborted|operation (?:was|is) aborted|signal is aborted|user aborted a request|request was aborted/;
const networkFragments = ['failed to fetch', 'load failed', 'networkerror'];
const desktopOnlyFragments = ["reading 'invoke'"];
const timeoutFragments = ['timeout', 'timed out'];

function isSensitive(message: string, lower: string): boolean {
  return (
    sensitiveWords.test(message) ||
    sensitiveFragments.some((fragment) => lower.includes(fragment)) ||
    systemFolderPath.test(message) ||
    drivePath.test(message)
  );
}

function knownFailureKey(error: Error, lower: string): TextKey | null {
  if (error.name === 'AbortError' || abortMessage.test(lower)) return 'errors.network';
  if (networkFragments.some((fragment) => lower.includes(fragment))) return 'errors.network';
  if (desktopOnlyFragments.some((fragment) => lower.includes(fragment))) {
    return 'errors.desktopOnly';
  }
  if (timeoutFragments.some((fragment) => lower.includes(fragment))) return 'errors.timeout';
  return null;
}

export function sanitizeError(error: unknown, fallback: string, t?: Translate): string {
  console.error('[velmor] sanitized failure:', error);
  // Plain texts (how native commands fail) may carry paths or other local detail.
  if (!(error instanceof Error)) return fallback;
  const message = String(error.message ?? '').trim();
  const lower = message.toLocaleLowerCase('zh-CN');
  if (isSensitive(message, lower)) return fallback;
  const key = knownFailureKey(error, lower);
  if (key !== null) return t !== undefined ? t(key) : translate('zh-CN', key);
  return message === '' ? fallback : message;
}
